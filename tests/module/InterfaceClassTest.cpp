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
#define INTERFACE_SPAN(Name, Identifier, Handle, Operations, First, Last) \
  {#Name, SlotOf(&Name::First), SlotOf(&Name::Last), Operations},
  const Span spans[] = {
      QOR_INTERFACE_LIST(INTERFACE_SPAN)
      // The abstract ditto base, which is no listed interface.
      {"QORIDftDittoVisuBase", SlotOf(&QORIDftDittoVisuBase::GetRepresentation),
       SlotOf(&QORIDftDittoVisuBase::GetPlacement), 3},
  };
#undef INTERFACE_SPAN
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
  auto* other = new Other;  // answers none of the module's interfaces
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

// Every interface that the list gives a handle: a mock of it is cast, and a
// component that answers none of the module's interfaces is not.
TEST(InterfaceClassTest, HandleCastsGiveOneReferenceOrNull){
#define INTERFACE_HANDLE_CAST(Name, Identifier, Handle, Operations, First, Last) \
  QOR_IF_HANDLE(Handle, ({                                                       \
                  SCOPED_TRACE(#Name);                                           \
                  ExpectHandleCast<Name##_var, Name##Mock, QORBaseUnknown>();    \
                }))
    QOR_INTERFACE_LIST(INTERFACE_HANDLE_CAST)
#undef INTERFACE_HANDLE_CAST
}

TEST(InterfaceClassTest, ACastWhoseQueryRaisesKeepsTheHandleAsItWas) {
  auto* held = new QORIDrwPrintableMock;
  auto* next = new QORIDrwPrintableMock;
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
