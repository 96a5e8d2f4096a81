// Documents described as data and built by QORDocument: what the services'
// tests, the fuzzer and the inspection tool's demo state their documents in.

#include "QORDocument.h"
#include "QORDocumentDescription.h"
#include "QORLayoutScene.h"
#include "QORMetaClass.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Description = QORDocumentDescription;
constexpr int kNone = Description::kNone;

// Goes through GetImpl(0), so the name is that of the implementation class the component was built
// with, not of its C++ type: a QORModelObject made as "QOR2DLCont" answers "QOR2DLCont".
std::string ClassOf(QORBaseUnknown* component) {
  return component->GetImpl(0)->GetMetaObject()->GetName();
}

// Every kind of link, forward ones and a cycle included.
Description Sample() {
  // The additions number components from 0 in the order made: compound 0, part 1, feature 2,
  // object 3, layout 4. The tests below spell these numbers out, in made[], in d[2] and in the
  // expected text, so a component added or moved here changes them.
  Description d;
  const int compound = d.NewContainer("QORCompoundCont");
  const int part = d.NewMember(compound, "QORPrtCont", QORModelContainer::AnswersPersistStorage);
  d.AddMember(compound, kNone);
  const int feature = d.NewFeature(part);
  const int object = d.NewObject("QOR2DLCont");
  d.AddMember(compound, object);
  const int layout = d.NewContainer("QOR2DLCont", QORModelContainer::AnswersAscendant);
  d[layout].clipSource = true;
  d[layout].loadState = E_FAIL;
  // The cycle: layout is its own parent. The lines after it add links that test the order: layout
  // lists 2 before 0, and compound, number 0, has a parent, number 3, that is made after it.
  d[layout].parent = layout;
  d[layout].members = {feature, compound};
  d[compound].parent = object;
  d[feature].name = "feature";
  return d;
}

TEST(DocumentDescription, BuildMakesEveryComponentWithItsLinksInOrder) {
  QORDocument document;
  // A component already in the document shows that links count from the start of the description,
  // not of the document: made[0] is the document's second component, yet link 0 still means
  // made[0].
  QORBaseUnknown* const earlier = document.NewObject();
  const std::vector<QORBaseUnknown*> made = document.Build(Sample());

  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(document.Components(),
            (std::vector<QORBaseUnknown*>{earlier, made[0], made[1], made[2], made[3], made[4]}));
  auto* compound = dynamic_cast<QORModelContainer*>(made[0]);
  auto* part = dynamic_cast<QORModelContainer*>(made[1]);
  auto* feature = dynamic_cast<QORModelFeature*>(made[2]);
  auto* object = dynamic_cast<QORModelObject*>(made[3]);
  auto* layout = dynamic_cast<QORModelContainer*>(made[4]);
  ASSERT_TRUE(compound && part && feature && object && layout);

  EXPECT_EQ(ClassOf(compound), "QORCompoundCont");
  EXPECT_EQ(ClassOf(feature), "QORModelFeature");
  EXPECT_EQ(ClassOf(object), "QOR2DLCont");
  EXPECT_EQ(compound->Members(), (std::vector<QORBaseUnknown*>{part, nullptr, object}));
  EXPECT_EQ(compound->Parent(), object);
  EXPECT_EQ(part->Members(), (std::vector<QORBaseUnknown*>{feature}));
  EXPECT_EQ(part->Parent(), compound);
  EXPECT_EQ(feature->Owner(), part);
  EXPECT_EQ(layout->Members(), (std::vector<QORBaseUnknown*>{feature, compound}));
  EXPECT_EQ(layout->Parent(), layout);

  EXPECT_FALSE(part->AnswersAscendantInterface());
  EXPECT_TRUE(part->AnswersPersistStorageInterface());
  EXPECT_TRUE(layout->AnswersAscendantInterface());
  EXPECT_FALSE(layout->AnswersPersistStorageInterface());
  EXPECT_FALSE(compound->IsClipSource());
  EXPECT_EQ(compound->LoadState(), S_OK);
  EXPECT_TRUE(layout->IsClipSource());
  EXPECT_EQ(layout->LoadState(), E_FAIL);
  // Links are borrowed: every component holds the document's reference alone.
  EXPECT_EQ(document.RefCounts(), std::vector<ULONG>(6, 1u));
}

// Sample has five components, so links 0 to 4 are valid, 5 is the first past the end, and -2 is
// refused although kNone is accepted as an empty entry. Each case spoils one kind of link in a
// fresh description.
TEST(DocumentDescription, ALinkToNoComponentRaisesBeforeAnythingIsMade) {
  const struct {
    const char* name;
    void (*spoil)(Description&);
  } cases[] = {
      {"member past the end", [](Description& d) { d[0].members.push_back(5); }},
      {"negative parent", [](Description& d) { d[1].parent = -2; }},
      {"owner past the end", [](Description& d) { d[2].owner = 5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Description d = Sample();
    c.spoil(d);
    QORDocument document;
    EXPECT_THROW(document.Build(d), std::out_of_range);
    // The links have to be checked before the first component is made. The bad owner stands in
    // component 2: a build that checked as it went would have left components 0 and 1 behind.
    EXPECT_TRUE(document.Components().empty());
  }

  // The additions check their links the same way, and add nothing then.
  Description d = Sample();
  EXPECT_THROW(d.NewMember(5, "QORPrtCont"), std::out_of_range);
  EXPECT_THROW(d.NewFeature(-2), std::out_of_range);
  EXPECT_THROW(d.AddMember(0, 5), std::out_of_range);
  EXPECT_THROW(d.AddMember(5, kNone), std::out_of_range);
  EXPECT_THROW(d[5], std::out_of_range);
  EXPECT_EQ(d.Components().size(), 5u);
  // The refused AddMember(0, 5) has not left its 5 in the list.
  EXPECT_EQ(d[0].members, (std::vector<int>{1, kNone, 3}));
}

TEST(DocumentDescription, TextShowsEveryComponentAndLink) {
  // Flags show up only where they depart from the defaults: part is no-ascendant because it was
  // built with AnswersPersistStorage alone, and loadState=-2147467259 is E_FAIL, 0x80004005, read
  // as a signed 32-bit number.
  EXPECT_EQ(Sample().Text("  "),
            "  #0 container QORCompoundCont members {#1, null, #3} parent #3\n"
            "  #1 container QORPrtCont no-ascendant members {#2} parent #0\n"
            "  #2 feature: feature QORModelFeature owner #1\n"
            "  #3 object QOR2DLCont\n"
            "  #4 container QOR2DLCont no-persist-storage clip-source loadState=-2147467259 "
            "members {#2, #0} parent #4\n");
  EXPECT_EQ(Sample().IndexOf("feature"), 2);
  // IndexOf searches the names given in the description. Only the feature has one; compound is
  // just a variable in Sample, so the search ends in kNone.
  EXPECT_EQ(Sample().IndexOf("compound"), kNone);
}

TEST(DocumentDescription, LayoutSceneNamesItsComponentsWhereTheSceneSaysTheyStand) {
  const Description scene = QORLayoutSceneDescription();
  ASSERT_EQ(scene.Components().size(), 4u);
  // The scene's constants must equal the positions in the description, so a component inserted
  // ahead of the others there shifts the later positions and needs the constants changed with it.
  EXPECT_EQ(scene.IndexOf("compound"), QORLayoutScene::Compound);
  EXPECT_EQ(scene.IndexOf("part"), QORLayoutScene::Part);
  EXPECT_EQ(scene.IndexOf("layout"), QORLayoutScene::Layout);
  EXPECT_EQ(scene.IndexOf("feature"), QORLayoutScene::Feature);

  QORDocument document;
  const QORLayoutScene built = QORBuildLayoutScene(document);
  EXPECT_EQ(document.Components(), (std::vector<QORBaseUnknown*>{built.compound, built.part,
                                                                 built.layout, built.feature}));
  EXPECT_EQ(ClassOf(built.compound), "QORCompoundCont");
  EXPECT_EQ(ClassOf(built.part), "QORPrtCont");
  EXPECT_EQ(ClassOf(built.layout), "QOR2DLCont");
  EXPECT_EQ(built.compound->Members(), (std::vector<QORBaseUnknown*>{built.part, built.layout}));
  EXPECT_EQ(built.part->Members(), (std::vector<QORBaseUnknown*>{built.feature}));
  EXPECT_EQ(built.layout->Parent(), built.compound);
  EXPECT_EQ(built.feature->Owner(), built.part);
}

}  // namespace
