/*
 * Builds the type lists and the table that typed tests of the mocks can run over. Each operation
 * case derives from MockCase and adds CallLast, which sets an expectation on the mock and then
 * calls through the interface; both arguments must be the same object, or the expectation stays
 * unmet. OperationCases is kept by hand, so a new case must be added there too, while the other
 * lists and kInterfaceKeys are expanded from QOR_INTERFACE_LIST.
 */
#ifndef MockCases_h
#define MockCases_h

// The mocks' cases: every mock of the module's list of interfaces
// (QORInterfaceList.h) with its interface's handle, void for an interface
// without one; and, for the interfaces written here, one operation, the
// interface's last, called through the interface with an expectation set on
// the mock.

#include "QORInterfaceList.h"
#include "QORInterfaceMocks.h"

#include <gtest/gtest.h>

using testing::_;
using testing::DoAll;
using testing::Return;
using testing::SetArgPointee;

// Carries types only; the cases below inherit them, which is why their CallLast can say Mock
// unqualified.
template <class MockType, class HandleType>
struct MockCase {
  using Mock = MockType;
  using Handle = HandleType;
};

// CallLast takes mock, interface and object in every case, so that one templated caller fits them
// all; a case with no use for the object leaves that parameter unnamed.
struct AxisAccessCase : MockCase<QORI2DLAxisAccessMock, QORI2DLAxisAccess_var> {
  static void CallLast(Mock& mock, QORI2DLAxisAccess& through, QORBaseUnknown* object) {
    // With S_FALSE rather than S_OK, a plain zero from elsewhere would not pass for the mock's
    // answer. WillOnce also demands exactly one call.
    EXPECT_CALL(mock, SetAxisSystem(object)).WillOnce(Return(S_FALSE));
    EXPECT_EQ(through.SetAxisSystem(object), S_FALSE);
  }
};

struct PlaneAccessCase : MockCase<QORI2DLPlaneAccessMock, QORI2DLPlaneAccess_var> {
  static void CallLast(Mock& mock, QORI2DLPlaneAccess& through, QORBaseUnknown* object) {
    EXPECT_CALL(mock, SetPlane(object)).WillOnce(Return(S_FALSE));
    EXPECT_EQ(through.SetPlane(object), S_FALSE);
  }
};

struct ProfileAccessCase : MockCase<QORI2DLProfileAccessMock, QORI2DLProfileAccess_var> {
  static void CallLast(Mock& mock, QORI2DLProfileAccess& through, QORBaseUnknown*) {
    EXPECT_CALL(mock, RemoveProfile(2)).WillOnce(Return(E_FAIL));
    EXPECT_EQ(through.RemoveProfile(2), E_FAIL);
  }
};

struct ProfileGeomsCase : MockCase<QORI2DLProfileGeomsMock, QORI2DLProfileGeoms_var> {
  static void CallLast(Mock& mock, QORI2DLProfileGeoms& through, QORBaseUnknown*) {
    // Filling the last of the four numbers shows that the caller's own array reached the mock.
    // 42.5 is exact in binary, so EXPECT_EQ can compare the doubles.
    EXPECT_CALL(mock, GetBoundingBox(_)).WillOnce([](double* box) {
      box[3] = 42.5;
      return S_OK;
    });
    double box[4] = {};
    EXPECT_EQ(through.GetBoundingBox(box), S_OK);
    EXPECT_EQ(box[3], 42.5);
  }
};

struct ProfileGetPropertiesCase
    : MockCase<QORI2DLProfileGetPropertiesMock, QORI2DLProfileGetProperties_var> {
  static void CallLast(Mock& mock, QORI2DLProfileGetProperties& through, QORBaseUnknown*) {
    // DoAll runs its actions in order and returns what the last one gives: 128 is stored through
    // argument 0, then S_OK is returned. The variable starts at 0, so 128 can only come from the
    // mock.
    EXPECT_CALL(mock, GetOpacity(_)).WillOnce(DoAll(SetArgPointee<0>(128), Return(S_OK)));
    int opacity = 0;
    EXPECT_EQ(through.GetOpacity(&opacity), S_OK);
    EXPECT_EQ(opacity, 128);
  }
};

struct ProfileSetPropertiesCase
    : MockCase<QORI2DLProfileSetPropertiesMock, QORI2DLProfileSetProperties_var> {
  static void CallLast(Mock& mock, QORI2DLProfileSetProperties& through, QORBaseUnknown*) {
    EXPECT_CALL(mock, SetOpacity(200)).WillOnce(Return(S_OK));
    EXPECT_EQ(through.SetOpacity(200), S_OK);
  }
};

struct DittoVisuCase : MockCase<QORIDftDittoVisuMock, void> {
  static void CallLast(Mock& mock, QORIDftDittoVisu& through, QORBaseUnknown*) {
    EXPECT_CALL(mock, GetPlacement(_)).WillOnce([](double* placement) {
      placement[5] = -3.0;
      return S_OK;
    });
    double placement[6] = {};
    EXPECT_EQ(through.GetPlacement(placement), S_OK);
    EXPECT_EQ(placement[5], -3.0);
  }
};

struct FrameMiniBoxControllerCase
    : MockCase<QORIDftFrameMiniBoxControllerMock, QORIDftFrameMiniBoxController_var> {
  static void CallLast(Mock& mock, QORIDftFrameMiniBoxController& through, QORBaseUnknown*) {
    EXPECT_CALL(mock, IsMiniBoxShown(_)).WillOnce(DoAll(SetArgPointee<0>(1), Return(S_OK)));
    int shown = 0;
    EXPECT_EQ(through.IsMiniBoxShown(&shown), S_OK);
    EXPECT_EQ(shown, 1);
  }
};

struct FrameMiniBoxProviderCase
    : MockCase<QORIDftFrameMiniBoxProviderMock, QORIDftFrameMiniBoxProvider_var> {
  // The frame is handed out as the interface says: with one reference for
  // the caller, who gives it back.
  static void CallLast(Mock& mock, QORIDftFrameMiniBoxProvider& through, QORBaseUnknown* object) {
    // The object must not be null here, since AddRef is called on it. The Release below balances
    // that reference, so the count ends where it began.
    EXPECT_CALL(mock, GetFrame(_)).WillOnce([object](QORBaseUnknown** frame) {
      object->AddRef();
      *frame = object;
      return S_OK;
    });
    QORBaseUnknown* frame = nullptr;
    EXPECT_EQ(through.GetFrame(&frame), S_OK);
    EXPECT_EQ(frame, object);
    // A failed EXPECT_EQ does not end the function, so the frame may still be null here.
    if (frame) frame->Release();
  }
};

struct PrintableCase : MockCase<QORIDrwPrintableMock, QORIDrwPrintable_var> {
  static void CallLast(Mock& mock, QORIDrwPrintable& through, QORBaseUnknown* object) {
    EXPECT_CALL(mock, Print(object)).WillOnce(Return(S_FALSE));
    EXPECT_EQ(through.Print(object), S_FALSE);
  }
};

struct UndoRedoCase : MockCase<QORIDrwUndoRedoMock, void> {
  static void CallLast(Mock& mock, QORIDrwUndoRedo& through, QORBaseUnknown*) {
    EXPECT_CALL(mock, UndoRedo(1)).WillOnce(Return(S_OK));
    EXPECT_EQ(through.UndoRedo(1), S_OK);
  }
};

struct SpecMementoCase : MockCase<QORISpecMementoMock, QORISpecMemento_var> {
  static void CallLast(Mock& mock, QORISpecMemento& through, QORBaseUnknown* object) {
    EXPECT_CALL(mock, Discard(object)).WillOnce(Return(S_OK));
    EXPECT_EQ(through.Discard(object), S_OK);
  }
};

// The operations' cases: a mocked operation meets its expectation when
// called through the interface.
using OperationCases =
    testing::Types<AxisAccessCase, PlaneAccessCase, ProfileAccessCase, ProfileGeomsCase,
                   ProfileGetPropertiesCase, ProfileSetPropertiesCase, DittoVisuCase,
                   FrameMiniBoxControllerCase, FrameMiniBoxProviderCase, PrintableCase,
                   UndoRedoCase, SpecMementoCase>;

// Every listed interface's mock, and those of the interfaces with a handle.
template <class Ignored, class... Cases>
using CasesAfter = testing::Types<Cases...>;
// Pasting an entry's Handle word onto MOCK_HANDLE_ selects one of these two. Both must stay
// defined until the lists below are expanded, since a macro's body is expanded where it is used.
#define MOCK_HANDLE_HANDLE(Name) Name##_var
#define MOCK_HANDLE_NO_HANDLE(Name) void
// Each entry brings its own leading comma, so the list can follow the void directly; CasesAfter
// drops that void. An entry Foo with the word HANDLE adds MockCase<FooMock, Foo_var>.
#define LISTED_MOCK_CASE(Name, Identifier, Handle, Operations, First, Last) \
  , MockCase<Name##Mock, MOCK_HANDLE_##Handle(Name)>
// The inner parentheses keep text with commas together as one macro argument. The leading comma
// sits inside them, so an entry without a handle leaves no gap in the list.
#define LISTED_HANDLE_MOCK_CASE(Name, Identifier, Handle, Operations, First, Last) \
  QOR_IF_HANDLE(Handle, (, MockCase<Name##Mock, Name##_var>))
using ListedMockCases = CasesAfter<void QOR_INTERFACE_LIST(LISTED_MOCK_CASE)>;
using ListedHandleMockCases = CasesAfter<void QOR_INTERFACE_LIST(LISTED_HANDLE_MOCK_CASE)>;
#undef LISTED_HANDLE_MOCK_CASE
#undef LISTED_MOCK_CASE
#undef MOCK_HANDLE_NO_HANDLE
#undef MOCK_HANDLE_HANDLE

// The identifiers and names of all listed interfaces, for the interfaces a
// mock must not answer.
struct InterfaceKey {
  const GUID& identifier;
  const char* name;
  // Building the table only stores the address, so the name is not entered until someone calls
  // this.
  QORMetaClass* (*metaObject)();  // enters the name into the dictionary
};

// Here the comma trails instead, which a braced initializer allows after its last element.
#define MOCK_INTERFACE_KEY(Name, Identifier, Handle, Operations, First, Last) \
  InterfaceKey{IID_##Name, #Name, &Name::MetaObject},
inline const InterfaceKey kInterfaceKeys[] = {QOR_INTERFACE_LIST(MOCK_INTERFACE_KEY)};
#undef MOCK_INTERFACE_KEY

#endif
