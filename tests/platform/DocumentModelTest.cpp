// The in-memory document model: what the services' tests rely on.

#include "QORDictionary.h"
#include "QORDocument.h"
#include "QORIAscendant.h"
#include "QORIContainer.h"
#include "QORIPersistStorage.h"
#include "QORISpecObject.h"
#include "QORImplementationClass.h"
#include "QORLayoutScene.h"
#include "QORMetaClass.h"
#include "QORPlatformTesting.h"
#include "QORSequenceOfBaseUnknown.h"
#include "QORSpecIsClipSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using QORTesting::Operation;

// Copies the first count entries as plain pointers and takes no references, so the listing's own
// references stay in the list for ReleaseAll.
std::vector<QORBaseUnknown*> Entries(const _SEQUENCE_QORBaseUnknown_ptr& list, int count) {
  std::vector<QORBaseUnknown*> entries;
  for (int i = 0; i < count; ++i) entries.push_back(list[i]);
  return entries;
}

// Gives back the one reference that a listing puts in each non-null entry. Call it once for a
// filled list: the pointers stay in the list, so a second call would release references that the
// document holds.
void ReleaseAll(const _SEQUENCE_QORBaseUnknown_ptr& list) {
  for (int i = 0; i < list.Size(); ++i)
    if (list[i]) list[i]->Release();
}

TEST(DocumentModel, ListingKeepsTheOrderPassesNullEntriesAndLeavesOutWhatDoesNotAnswer) {
  QORDocument document;
  QORModelContainer* compound = document.NewContainer("QORCompoundCont");
  QORModelContainer* second = document.NewMember(*compound, "QOR2DLCont");
  compound->AddMember(nullptr);
  QORModelObject* plain = document.NewObject("QOR2DLCont");
  compound->AddMember(plain);
  // NewFeature makes the feature a member of the container as well as owned by it, so compound's
  // members end up as second, null, plain, feature, first.
  QORModelFeature* feature = document.NewFeature(compound);
  QORModelContainer* first = document.NewMember(*compound, "QORPrtCont");
  const std::vector<ULONG> atRest = document.RefCounts();

  _SEQUENCE_QORBaseUnknown_ptr list;
  const int count = compound->ListMembersByInterface(QORIContainer::ClassName(), list);
  // Five members give three entries: second and first answer QORIContainer, the null is passed on,
  // and plain and feature are left out.
  ASSERT_EQ(count, 3);
  EXPECT_EQ(Entries(list, count), (std::vector<QORBaseUnknown*>{second, nullptr, first}));
  // One reference in each non-null entry, none elsewhere.
  EXPECT_EQ(second->GetRefCount(), 2u);
  EXPECT_EQ(first->GetRefCount(), 2u);
  EXPECT_EQ(plain->GetRefCount(), 1u);
  EXPECT_EQ(feature->GetRefCount(), 1u);
  ReleaseAll(list);
  EXPECT_EQ(document.RefCounts(), atRest);

  // By another interface, and by a name that is no interface: nulls stay.
  _SEQUENCE_QORBaseUnknown_ptr features;
  ASSERT_EQ(compound->ListMembersByInterface("QORISpecObject", features), 2);
  EXPECT_EQ(Entries(features, 2), (std::vector<QORBaseUnknown*>{nullptr, feature}));
  ReleaseAll(features);
  _SEQUENCE_QORBaseUnknown_ptr unknown;
  EXPECT_EQ(compound->ListMembersByInterface("NoSuchInterface", unknown), 1);
  EXPECT_EQ(unknown[0], nullptr);
  EXPECT_EQ(document.RefCounts(), atRest);
}

TEST(DocumentModel, ListingThatRaisesKeepsNoReferenceAndLeavesTheListAsItCame) {
  QORDocument document;
  QORModelContainer* compound = document.NewContainer("QORCompoundCont");
  document.NewMember(*compound, "QOR2DLCont");
  document.NewMember(*compound, "QORPrtCont");
  const std::vector<ULONG> atRest = document.RefCounts();

  _SEQUENCE_QORBaseUnknown_ptr list;
  // One entry already in the list tells an untouched list from one that was emptied on the way
  // out.
  list.Append(nullptr);
  // The first member has answered and holds a new reference by the time the second query raises,
  // so the listing has a reference to give back.
  QORTesting::InjectFault(Operation::QueryInterface, 2);  // the second member's
  EXPECT_THROW(compound->ListMembersByInterface("QORIContainer", list), QORTesting::InjectedFault);
  QORTesting::ClearFaults();
  EXPECT_EQ(list.Size(), 1);
  EXPECT_EQ(document.RefCounts(), atRest);
}

TEST(DocumentModel, ImplementationClassesAreFoundByName) {
  QORDocument document;
  QORLayoutScene scene = QORBuildLayoutScene(document);
  QORModelContainer* another = document.NewContainer("QOR2DLCont");

  // One metaclass serves each name: containers from different calls and a direct
  // QORImplementationClass call share the same pointer, which is why the checks compare addresses.
  QORMetaClass* layoutClass = QueryMetaObject("QOR2DLCont");
  ASSERT_NE(layoutClass, nullptr);
  EXPECT_EQ(scene.layout->GetImpl(0)->GetMetaObject(), layoutClass);
  EXPECT_EQ(another->GetImpl(0)->GetMetaObject(), layoutClass);
  EXPECT_EQ(QORImplementationClass("QOR2DLCont"), layoutClass);
  EXPECT_EQ(scene.part->GetImpl(0)->GetMetaObject(), QueryMetaObject("QORPrtCont"));
  EXPECT_NE(QueryMetaObject("QORPrtCont"), layoutClass);
  EXPECT_STREQ(layoutClass->GetName(), "QOR2DLCont");
  EXPECT_STREQ(layoutClass->GetFWname(), "QORPlatform");
  EXPECT_EQ(layoutClass->GetTypeOfClass(), QORTypeOfClassImplementation);
  EXPECT_EQ(QORImplementationClass(nullptr), nullptr);
  // A name already in the dictionary keeps its metaclass.
  EXPECT_EQ(QORImplementationClass("QORIContainer"), QORIContainer::MetaObject());
}

TEST(DocumentModel, InterfacesAreInTheDictionary) {
  QORDocument document;
  EXPECT_STREQ(QORIContainer::ClassName(), "QORIContainer");
  EXPECT_EQ(QueryMetaObject("QORIContainer"), QORIContainer::MetaObject());
  EXPECT_EQ(QORFillDictionary::Lookup(IID_QORIContainer), QORIContainer::MetaObject());
  EXPECT_EQ(QORFillDictionary::Lookup(IID_QORISpecObject), QORISpecObject::MetaObject());
  EXPECT_EQ(QORFillDictionary::Lookup(IID_QORIAscendant), QORIAscendant::MetaObject());
  EXPECT_EQ(QORFillDictionary::Lookup(IID_QORIPersistStorage), QORIPersistStorage::MetaObject());
  EXPECT_EQ(QORIContainer::MetaObject()->GetClassId(), &IID_QORIContainer);
  EXPECT_STREQ(QORIContainer::MetaObject()->GetFWname(), "QORPlatform");
}

TEST(DocumentModel, ContainersAnswerParentLoadStateAndClipSourceAsBuilt) {
  QORDocument document;
  QORLayoutScene scene = QORBuildLayoutScene(document);
  // Built to answer QORIContainer alone, so the handles made from it further down must come out
  // null.
  QORModelContainer* bare =
      document.NewContainer("QOR2DLCont", QORModelContainer::AnswersContainerOnly);
  {
    QORIAscendant_var ascendant(scene.layout);
    ASSERT_NE(static_cast<QORIAscendant*>(ascendant), nullptr);
    EXPECT_EQ(ascendant->GetImpl(0), scene.layout);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(ascendant->GetParent()), scene.compound);

    QORIPersistStorage_var storage(scene.layout);
    EXPECT_EQ(storage->IsLoaded(), S_OK);
    // Set after the handle was taken: IsLoaded must give the component's present state, not one
    // kept from when the handle was made.
    scene.layout->SetLoadState(E_UNEXPECTED);
    EXPECT_EQ(storage->IsLoaded(), E_UNEXPECTED);
    EXPECT_EQ(scene.layout->GetRefCount(), 3u);  // the document's and the two handles'

    EXPECT_EQ(static_cast<QORIAscendant*>(QORIAscendant_var(bare)), nullptr);
    EXPECT_EQ(static_cast<QORIPersistStorage*>(QORIPersistStorage_var(bare)), nullptr);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(QORIAscendant_var(scene.compound)->GetParent()),
              nullptr);

    EXPECT_EQ(QORSpecIsClipSource(QORIContainer_var()), 0);
    EXPECT_EQ(QORSpecIsClipSource(QORIContainer_var(scene.part)), 0);
    scene.part->SetClipSource(true);
    EXPECT_EQ(QORSpecIsClipSource(QORIContainer_var(scene.part)), 1);
  }
  // The handles above live in an inner block because each holds a reference until it is destroyed.
  // Out here they are gone, and only the document's reference may remain on each component.
  EXPECT_EQ(document.RefCounts(), std::vector<ULONG>(document.Components().size(), 1u));
}

TEST(DocumentModel, FeaturesNameTheirOwningContainer) {
  QORDocument document;
  QORLayoutScene scene = QORBuildLayoutScene(document);
  QORISpecObject_var specObject(scene.feature);
  EXPECT_EQ(static_cast<QORIContainer*>(specObject->GetOwningContainer()), scene.part);
  // The owner is now a plain object, which does not answer QORIContainer, so the result is null
  // just as with no owner at all. The same handle is asked each time, so a changed owner must show
  // at the next call.
  scene.feature->SetOwner(document.NewObject());
  EXPECT_EQ(static_cast<QORIContainer*>(specObject->GetOwningContainer()), nullptr);
  scene.feature->SetOwner(nullptr);
  EXPECT_EQ(static_cast<QORIContainer*>(specObject->GetOwningContainer()), nullptr);
  EXPECT_EQ(static_cast<QORISpecObject*>(QORISpecObject_var(scene.part)), nullptr);
}

TEST(DocumentModel, QueryInterfaceFailFaultAnswersNoInterface) {
  QORDocument document;
  QORModelContainer* container = document.NewContainer("QOR2DLCont");
  // Starts out non-null so that the check for null below proves that the failing call cleared it.
  void* answer = container;
  QORTesting::InjectFault(Operation::QueryInterface, 1, QORTesting::FaultKind::Fail);
  EXPECT_EQ(container->QueryInterface(IID_QORIContainer, &answer), E_NOINTERFACE);
  QORTesting::ClearFaults();
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(container->GetRefCount(), 1u);
}

TEST(DocumentModel, DestroyingTheDocumentDeletesEveryComponent) {
  // The counter runs on from whatever came before, so only the difference is checked. Each
  // container is deleted along with its two extensions, which makes 9, and the feature adds one:
  // 10 in all.
  const long deletes = QORTesting::CallCount(Operation::ObjectDelete);
  {
    QORDocument document;
    QORBuildLayoutScene(document);  // three containers with two extensions each, a feature
  }
  EXPECT_EQ(QORTesting::CallCount(Operation::ObjectDelete) - deletes, 3 * 3 + 1);
}

// A document's components lie one after another in the order made, each
// the same distance from the last, and apart from what each allocates for
// itself (its extensions here): a walk over the members reads memory in
// order.
TEST(DocumentModel, ComponentsOfADocumentLieTogetherInTheOrderMade) {
  QORDocument document;
  QORModelContainer* const compound = document.NewContainer("QORCompoundCont");
  std::vector<std::uintptr_t> at;
  for (int i = 0; i < 100; ++i)
    at.push_back(reinterpret_cast<std::uintptr_t>(document.NewMember(*compound, "QORSketchCont")));
  // A fresh block of the storage may begin anywhere; within one, each
  // member is one stride past the last.
  const std::uintptr_t stride = at[1] - at[0];
  int apart = 0;
  // A hundred addresses give 99 distances. The comparison binds tighter than +=, so each distance
  // that differs from the stride adds 1; one is allowed, for a step from one block to the next.
  for (std::size_t i = 1; i < at.size(); ++i) apart += at[i] - at[i - 1] != stride;
  EXPECT_LE(apart, 1);
  EXPECT_GE(stride, sizeof(QORModelContainer));
  EXPECT_LT(stride, 2 * sizeof(QORModelContainer));
}

// Laid out together or not, a component lives as long as its references: it
// may outlive its document and the thread that made it, and go on any
// thread, the last one of its block freeing the block (AddressSanitizer
// and ThreadSanitizer builds watch this).
TEST(DocumentModel, ComponentsOutliveTheirDocumentAndTheThreadThatMadeThem) {
  std::vector<QORBaseUnknown*> kept;
  std::thread maker([&kept] {
    QORDocument document;
    QORModelContainer* const compound = document.NewContainer("QORCompoundCont");
    for (int i = 0; i < 2000; ++i) {
      QORModelContainer* const member = document.NewMember(*compound, "QOR2DLCont");
      // Keeps every seventh member, 286 of the 2000, so the kept ones lie among neighbours that go
      // when the document does.
      if (i % 7 == 0) {
        member->AddRef();
        kept.push_back(member);
      }
    }
  });
  // Joining first makes kept complete and visible to the releasing threads, which then read it
  // without a lock.
  maker.join();
  std::vector<std::thread> releasers;
  for (int part = 0; part < 4; ++part)
    releasers.emplace_back([&kept, part] {
      // Four threads take every fourth entry: thread 1 releases entries 1, 5, 9 and so on. No
      // entry is released twice, and components made close together go on different threads.
      for (std::size_t i = part; i < kept.size(); i += 4) {
        // The document was destroyed at the end of the maker thread's function and dropped its
        // reference, which leaves the one added by AddRef.
        EXPECT_EQ(kept[i]->GetRefCount(), 1u);
        EXPECT_STREQ(kept[i]->IsA(), "QOR2DLCont");
        EXPECT_EQ(kept[i]->Release(), 0u);
      }
    });
  for (std::thread& releaser : releasers) releaser.join();
}

}  // namespace
