// What the services hold while they work, and what they keep between calls:
// nothing beyond the handles of the step at hand.

#include "LoadServicesCases.h"
#include "LoadServicesReports.h"
#include "QOR2DLLoadServices.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A compound container that runs `onListing` when it lists its members: the
// moment in the middle of every service's work.
class ListingProbe : public QORModelContainer {
public:
  ListingProbe() : QORModelContainer("QORCompoundCont") {}
  int ListMembersByInterface(const char* interfaceName,
                             _SEQUENCE_QORBaseUnknown_ptr& members) override {
    if (onListing) onListing();
    return QORModelContainer::ListMembersByInterface(interfaceName, members);
  }
  std::function<void()> onListing;
};

struct ProbedScene {
  ProbedScene()
      : compound(new ListingProbe),
        part(document.NewMember(*compound, "QORPrtCont")),
        layout(document.NewMember(*compound, "QOR2DLCont")),
        feature(document.NewFeature(part)) {}
  ProbedScene(const ProbedScene&) = delete;
  ProbedScene& operator=(const ProbedScene&) = delete;
  ~ProbedScene() { compound->Release(); }

  // The reference counts of compound, part and feature while the compound
  // lists its members during `service`.
  std::vector<ULONG> CountsWhileListing(const std::function<void()>& service) {
    std::vector<ULONG> counts;
    compound->onListing = [&] {
      counts = {compound->GetRefCount(), part->GetRefCount(), feature->GetRefCount()};
    };
    service();
    compound->onListing = nullptr;
    return counts;
  }

  QORDocument document;
  ListingProbe* compound;
  QORModelContainer* part;
  QORModelContainer* layout;
  QORModelFeature* feature;
};

TEST(LoadServicesHold, HandlesAreGivenBackBeforeTheNestedLookup) {
  ProbedScene scene;
  const ULONG compoundAtRest = scene.compound->GetRefCount();
  const std::vector<ULONG> inContextLookup = scene.CountsWhileListing([&] {
    QORIContainer* out = nullptr;
    EXPECT_EQ(QOR2DLLoadServices::Get2DLContFromApplicativeContext(scene.feature, &out), S_OK);
    if (out) out->Release();
  });
  // The parent handle is given back at once: the compound is held by the
  // context lookup's compound handle and the compound lookup's own.
  ASSERT_EQ(inContextLookup.size(), 3u);
  EXPECT_EQ(inContextLookup[0], compoundAtRest + 2);

  // The load state gives back its own handles before it runs the context
  // lookup: in the middle of that lookup it holds nothing more.
  const std::vector<ULONG> inLoadState = scene.CountsWhileListing(
      [&] { EXPECT_EQ(QOR2DLLoadServices::Is2DLContLoaded(scene.feature), S_OK); });
  EXPECT_EQ(inLoadState, inContextLookup);
}

// Puts another metaclass under a class name of the dictionary for the
// length of a scope: as if the class had been entered anew.
class ClassEnteredAnew {
public:
  explicit ClassEnteredAnew(const char* className)
      : replacement_(&CLSID_QORMetaClass, className, nullptr, nullptr,
                     QORTypeOfClassImplementation) {
    EXPECT_TRUE(QueryDictionary(className, saved_));
    Enter(&replacement_);
  }
  ClassEnteredAnew(const ClassEnteredAnew&) = delete;
  ClassEnteredAnew& operator=(const ClassEnteredAnew&) = delete;
  ~ClassEnteredAnew() { Enter(saved_.object); }

private:
  void Enter(void* object) {
    AddDictionary(saved_.id, saved_.typeId, saved_.name, saved_.entryKind, saved_.libraryName,
                  object, saved_.parentName, saved_.factory, saved_.scope, saved_.flags,
                  saved_.generation, saved_.alias);
  }

  QORMetaClass replacement_;
  info_dic saved_{};
};

TEST(LoadServicesHold, TheClassesAreLookedUpOnEveryCall) {
  QORDocument document;
  const QORLayoutScene scene = QORBuildLayoutScene(document);
  QORIContainer* out = nullptr;
  ASSERT_EQ(QOR2DLLoadServices::Get2DLAppliContFromCompound(scene.compound, &out), S_OK);
  out->Release();
  {
    const ClassEnteredAnew layoutClass("QOR2DLCont");
    EXPECT_EQ(QOR2DLLoadServices::Get2DLAppliContFromCompound(scene.compound, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
  }
  ASSERT_EQ(QOR2DLLoadServices::Get2DLAppliContFromCompound(scene.compound, &out), S_OK);
  out->Release();

  QORStandardOutputCapture capture;
  EXPECT_EQ(QOR2DLLoadServices::Is2DLContLoaded(scene.feature), S_OK);
  {
    const ClassEnteredAnew partClass("QORPrtCont");
    EXPECT_EQ(QOR2DLLoadServices::Is2DLContLoaded(scene.feature), S_OK);
  }
  EXPECT_EQ(QOR2DLLoadServices::Is2DLContLoaded(scene.feature), S_OK);
  EXPECT_EQ(capture.Stop(), kReportLoadStateNotInPart);
}

}  // namespace
