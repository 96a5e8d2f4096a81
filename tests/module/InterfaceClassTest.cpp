// The interface classes as other modules use them: derived components, the
// vtable layout, special members and handle casts.

#include "InterfaceComponents.h"
#include "QORMetaClass.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds one plus the
// function's byte offset in the vtable.
template <class Member>
std::ptrdiff_t SlotOf(Member member) {
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } representation;
  static_assert(sizeof(Member) == sizeof(representation));
  std::memcpy(&representation, &member, sizeof representation);
  EXPECT_EQ(representation.pointer & 1u, 1u) << "not a virtual function";
  return static_cast<std::ptrdiff_t>((representation.pointer - 1) / sizeof(void*));
}

using Base = QORBaseUnknown;

TEST(InterfaceClassTest, TheBaseOperationsHeadTheVtableInTheirFixedOrder) {
  EXPECT_EQ(SlotOf(static_cast<HRESULT (Base::*)(const GUID&, void**)>(&Base::QueryInterface)), 0);
  EXPECT_EQ(SlotOf(&Base::AddRef), 1);
  EXPECT_EQ(SlotOf(&Base::Release), 2);
  EXPECT_EQ(SlotOf(&Base::GetTypeInfoCount), 3);
  EXPECT_EQ(SlotOf(&Base::GetTypeInfo), 4);
  EXPECT_EQ(SlotOf(&Base::GetIDsOfNames), 5);
  EXPECT_EQ(SlotOf(&Base::Invoke), 6);
  EXPECT_EQ(SlotOf(static_cast<Base* (Base::*)(const char*) const>(&Base::QueryInterface)), 7);
  // Slots 8 and 9 are the destructor's two entries.
  EXPECT_EQ(SlotOf(&Base::GetMetaObject), 10);
  EXPECT_EQ(SlotOf(&Base::IsA), 11);
  EXPECT_EQ(SlotOf(&Base::IsAKindOf), 12);
  EXPECT_EQ(SlotOf(&Base::GetImpl), 13);
  EXPECT_EQ(SlotOf(&Base::IsNull), 14);
  EXPECT_EQ(SlotOf(&Base::IsEqual), 15);
  EXPECT_EQ(SlotOf(&Base::ChangeComponentState), 16);
}

// The first own operation follows the inherited ones; the last is as many
// further as the interface has. (The vtable's size, checked on the built
// library, rules out anything after it.)
TEST(InterfaceClassTest, OwnOperationsFollowTheInheritedOnes) {
  struct Span {
    const char* name;
    std::ptrdiff_t first, last;
    int expected;
  };
  const Span spans[] = {
      {"QORI2DLAxisAccess", SlotOf(&QORI2DLAxisAccess::GetAxisSystem),
       SlotOf(&QORI2DLAxisAccess::SetAxisSystem), 2},
      {"QORI2DLPlaneAccess", SlotOf(&QORI2DLPlaneAccess::GetPlane),
       SlotOf(&QORI2DLPlaneAccess::SetPlane), 2},
      {"QORI2DLProfileAccess", SlotOf(&QORI2DLProfileAccess::GetProfileCount),
       SlotOf(&QORI2DLProfileAccess::RemoveProfile), 4},
      {"QORI2DLProfileGeoms", SlotOf(&QORI2DLProfileGeoms::GetGeometryCount),
       SlotOf(&QORI2DLProfileGeoms::GetBoundingBox), 6},
      {"QORI2DLProfileGetProperties", SlotOf(&QORI2DLProfileGetProperties::GetColor),
       SlotOf(&QORI2DLProfileGetProperties::GetOpacity), 7},
      {"QORI2DLProfileSetProperties", SlotOf(&QORI2DLProfileSetProperties::SetColor),
       SlotOf(&QORI2DLProfileSetProperties::SetOpacity), 7},
      {"QORIDftDittoVisu", SlotOf(&QORIDftDittoVisu::GetRepresentation),
       SlotOf(&QORIDftDittoVisu::GetPlacement), 3},
      {"QORIDftDittoVisuBase", SlotOf(&QORIDftDittoVisuBase::GetRepresentation),
       SlotOf(&QORIDftDittoVisuBase::GetPlacement), 3},
      {"QORIDftFrameMiniBoxController", SlotOf(&QORIDftFrameMiniBoxController::ShowMiniBox),
       SlotOf(&QORIDftFrameMiniBoxController::IsMiniBoxShown), 3},
      {"QORIDftFrameMiniBoxProvider", SlotOf(&QORIDftFrameMiniBoxProvider::GetCommandCount),
       SlotOf(&QORIDftFrameMiniBoxProvider::GetFrame), 3},
      {"QORIDrwPrintable", SlotOf(&QORIDrwPrintable::Print), SlotOf(&QORIDrwPrintable::Print), 1},
      {"QORIDrwUndoRedo", SlotOf(&QORIDrwUndoRedo::UndoRedo), SlotOf(&QORIDrwUndoRedo::UndoRedo),
       1},
      {"QORISpecMemento", SlotOf(&QORISpecMemento::Save), SlotOf(&QORISpecMemento::Discard), 4},
  };
  for (const Span& span : spans) {
    SCOPED_TRACE(span.name);
    EXPECT_EQ(span.first, 17);
    EXPECT_EQ(span.last - span.first + 1, span.expected);
  }
}

TEST(InterfaceClassTest, CopiesAreNewComponentsAndAssignmentKeepsIdentity) {
  auto* original = new AxisAccess;
  original->AddRef();
  AxisAccess copy(*original);  // copy constructor of the interface
  EXPECT_EQ(copy.GetRefCount(), 1u);
  EXPECT_EQ(original->GetRefCount(), 2u);
  EXPECT_FALSE(copy.IsEqual(original));

  AxisAccess moved(std::move(copy));  // the move form copies too
  EXPECT_EQ(moved.GetRefCount(), 1u);
  EXPECT_EQ(&(moved = *original), &moved);
  EXPECT_EQ(&(moved = AxisAccess()), &moved);
  EXPECT_EQ(moved.GetRefCount(), 1u);
  EXPECT_EQ(original->GetRefCount(), 2u);

  original->Release();
  const long freed = QORTesting::CallCount(QORTesting::Operation::ObjectDelete);
  original->Release();  // deletes through the interface's virtual destructor
  EXPECT_EQ(QORTesting::CallCount(QORTesting::Operation::ObjectDelete), freed + 1);
}

TEST(InterfaceClassTest, TheDittoBaseIsAnAbstractClassWithoutIdentity) {
  DittoVisuBase ditto;
  EXPECT_EQ(ditto.GetMetaObject(), QORBaseUnknown::MetaObject());
  void* answer = nullptr;
  EXPECT_EQ(ditto.QueryInterface(IID_QORIDftDittoVisu, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
}

template <class Handle, class Component, class Other>
void ExpectHandleCast() {
  auto* component = new Component;
  auto* other = new Other;  // answers another interface only
  {
    Handle handle(component);
    ASSERT_NE(static_cast<QORBaseUnknown*>(handle), nullptr);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(handle), component);
    EXPECT_EQ(component->GetRefCount(), 2u);

    Handle copy = handle;
    EXPECT_EQ(component->GetRefCount(), 3u);
    copy = other;  // not answered: the handle is null, the old reference gone
    EXPECT_EQ(static_cast<QORBaseUnknown*>(copy), nullptr);
    EXPECT_EQ(component->GetRefCount(), 2u);
    EXPECT_EQ(other->GetRefCount(), 1u);

    const Handle fromNull(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(static_cast<QORBaseUnknown*>(fromNull), nullptr);

    QORBaseUnknown_var untyped(component);
    const Handle fromHandle(untyped);
    EXPECT_EQ(static_cast<QORBaseUnknown*>(fromHandle), component);
    EXPECT_EQ(component->GetRefCount(), 4u);
  }
  EXPECT_EQ(component->GetRefCount(), 1u);
  component->Release();
  other->Release();
}

TEST(InterfaceClassTest, HandleCastsGiveOneReferenceOrNull) {
  ExpectHandleCast<QORI2DLAxisAccess_var, AxisAccess, Printable>();
  ExpectHandleCast<QORI2DLPlaneAccess_var, PlaneAccess, AxisAccess>();
  ExpectHandleCast<QORI2DLProfileAccess_var, ProfileAccess, AxisAccess>();
  ExpectHandleCast<QORI2DLProfileGeoms_var, ProfileGeoms, AxisAccess>();
  ExpectHandleCast<QORI2DLProfileGetProperties_var, ProfileGetProperties, ProfileSetProperties>();
  ExpectHandleCast<QORI2DLProfileSetProperties_var, ProfileSetProperties, ProfileGetProperties>();
  ExpectHandleCast<QORIDftFrameMiniBoxController_var, FrameMiniBoxController,
                   FrameMiniBoxProvider>();
  ExpectHandleCast<QORIDftFrameMiniBoxProvider_var, FrameMiniBoxProvider, FrameMiniBoxController>();
  ExpectHandleCast<QORIDrwPrintable_var, Printable, UndoRedoComponent>();
  ExpectHandleCast<QORISpecMemento_var, SpecMemento, DittoVisu>();
}

TEST(InterfaceClassTest, ACastWhoseQueryRaisesKeepsTheHandleAsItWas) {
  auto* held = new Printable;
  auto* next = new Printable;
  QORIDrwPrintable_var handle(held);
  QORTesting::InjectFault(QORTesting::Operation::QueryInterface, 1);
  EXPECT_THROW(handle = next, QORTesting::InjectedFault);
  QORTesting::ClearFaults();
  EXPECT_EQ(static_cast<QORBaseUnknown*>(handle), held);
  EXPECT_EQ(held->GetRefCount(), 2u);
  EXPECT_EQ(next->GetRefCount(), 1u);
  handle = nullptr;
  EXPECT_EQ(held->GetRefCount(), 1u);
  held->Release();
  next->Release();
}

}  // namespace
