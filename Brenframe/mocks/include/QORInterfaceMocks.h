/*
 * Lets tests script and check calls made through the framework's twelve identified interfaces.
 * Each mock derives from its interface through QORMockComponent, whose constructor makes the
 * component answer that interface with itself, so code that queries by identifier reaches the
 * mocked operations. A test makes a mock with QORMakeMock and sets its expectations before the
 * code under test runs; the last Release deletes the mock and verifies them. The mocks model no
 * object state: an operation has just the effects its actions give it, so a setter does not change
 * what a getter answers.
 */
#ifndef QORInterfaceMocks_h
#define QORInterfaceMocks_h

/// @file
/// A GoogleMock class for each of the framework's interfaces.
///
/// The mock of `QORIxxx` is `QORIxxxMock`: a component that answers that
/// interface (see QORMockComponent), with every operation a `MOCK_METHOD`.

#include "QORI2DLAxisAccess.h"
#include "QORI2DLPlaneAccess.h"
#include "QORI2DLProfileAccess.h"
#include "QORI2DLProfileGeoms.h"
#include "QORI2DLProfileGetProperties.h"
#include "QORI2DLProfileSetProperties.h"
#include "QORIDftDittoVisu.h"
#include "QORIDftFrameMiniBoxController.h"
#include "QORIDftFrameMiniBoxProvider.h"
#include "QORIDrwPrintable.h"
#include "QORIDrwUndoRedo.h"
#include "QORISpecMemento.h"
#include "QORMockComponent.h"

#include <gmock/gmock.h>

/// Mock of QORI2DLAxisAccess.
class QORI2DLAxisAccessMock : public QORMockComponent<QORI2DLAxisAccess> {
  // The macro also opens the public section that the mocked methods sit in. The constructor and
  // destructor it declares need definitions in the mocks library, or a test that makes the mock
  // does not link.
  QOR_DECLARE_MOCK(QORI2DLAxisAccess)
  MOCK_METHOD(HRESULT, GetAxisSystem, (QORBaseUnknown * *axisSystem), (override));
  MOCK_METHOD(HRESULT, SetAxisSystem, (QORBaseUnknown * axisSystem), (override));
};

/// Mock of QORI2DLPlaneAccess.
class QORI2DLPlaneAccessMock : public QORMockComponent<QORI2DLPlaneAccess> {
  QOR_DECLARE_MOCK(QORI2DLPlaneAccess)
  MOCK_METHOD(HRESULT, GetPlane, (QORBaseUnknown * *plane), (override));
  MOCK_METHOD(HRESULT, SetPlane, (QORBaseUnknown * plane), (override));
};

/// Mock of QORI2DLProfileAccess.
class QORI2DLProfileAccessMock : public QORMockComponent<QORI2DLProfileAccess> {
  QOR_DECLARE_MOCK(QORI2DLProfileAccess)
  MOCK_METHOD(HRESULT, GetProfileCount, (int* count), (override));
  // A test hands out the profile through argument 1, as GoogleMock counts from 0. Its action must
  // add a reference, because the caller gives one back. Without an action the call returns zero,
  // which is S_OK, and leaves `*profile` unwritten.
  MOCK_METHOD(HRESULT, GetProfile, (int index, QORBaseUnknown** profile), (override));
  MOCK_METHOD(HRESULT, AddProfile, (QORBaseUnknown * profile), (override));
  MOCK_METHOD(HRESULT, RemoveProfile, (int index), (override));
};

/// Mock of QORI2DLProfileGeoms.
class QORI2DLProfileGeomsMock : public QORMockComponent<QORI2DLProfileGeoms> {
  QOR_DECLARE_MOCK(QORI2DLProfileGeoms)
  MOCK_METHOD(HRESULT, GetGeometryCount, (int* count), (override));
  MOCK_METHOD(HRESULT, GetGeometry, (int index, QORBaseUnknown** geometry), (override));
  MOCK_METHOD(HRESULT, AddGeometry, (QORBaseUnknown * geometry), (override));
  MOCK_METHOD(HRESULT, RemoveGeometry, (int index), (override));
  MOCK_METHOD(HRESULT, IsClosed, (int* closed), (override));
  // The parameter is really a double*, so SetArgPointee<0> fills xmin alone; SetArrayArgument<0>
  // over four values fills the whole box.
  MOCK_METHOD(HRESULT, GetBoundingBox, (double box[4]), (override));
};

/// Mock of QORI2DLProfileGetProperties.
class QORI2DLProfileGetPropertiesMock : public QORMockComponent<QORI2DLProfileGetProperties> {
  QOR_DECLARE_MOCK(QORI2DLProfileGetProperties)
  MOCK_METHOD(HRESULT, GetColor, (unsigned int* rgba), (override));
  MOCK_METHOD(HRESULT, GetLineType, (int* lineType), (override));
  MOCK_METHOD(HRESULT, GetThickness, (int* thickness), (override));
  MOCK_METHOD(HRESULT, GetLayer, (int* layer), (override));
  MOCK_METHOD(HRESULT, GetVisibility, (int* visible), (override));
  MOCK_METHOD(HRESULT, GetPickability, (int* pickable), (override));
  MOCK_METHOD(HRESULT, GetOpacity, (int* opacity), (override));
};

/// Mock of QORI2DLProfileSetProperties.
class QORI2DLProfileSetPropertiesMock : public QORMockComponent<QORI2DLProfileSetProperties> {
  // Opaque red reaches SetColor as 0xFF0000FF.
  QOR_DECLARE_MOCK(QORI2DLProfileSetProperties)
  MOCK_METHOD(HRESULT, SetColor, (unsigned int rgba), (override));
  MOCK_METHOD(HRESULT, SetLineType, (int lineType), (override));
  MOCK_METHOD(HRESULT, SetThickness, (int thickness), (override));
  MOCK_METHOD(HRESULT, SetLayer, (int layer), (override));
  // Any non-zero value shows the profile, so the matcher Ne(0) accepts a 2 that a plain 1 would
  // reject.
  MOCK_METHOD(HRESULT, SetVisibility, (int visible), (override));
  MOCK_METHOD(HRESULT, SetPickability, (int pickable), (override));
  MOCK_METHOD(HRESULT, SetOpacity, (int opacity), (override));
};

/// Mock of QORIDftDittoVisu.
class QORIDftDittoVisuMock : public QORMockComponent<QORIDftDittoVisu> {
  QOR_DECLARE_MOCK(QORIDftDittoVisu)
  MOCK_METHOD(HRESULT, GetRepresentation, (QORBaseUnknown * *representation), (override));
  MOCK_METHOD(HRESULT, UpdateRepresentation, (), (override));
  // A pure shift by (10, 5) is the six values 1, 0, 0, 1, 10, 5.
  MOCK_METHOD(HRESULT, GetPlacement, (double placement[6]), (override));
};

/// Mock of QORIDftFrameMiniBoxController.
class QORIDftFrameMiniBoxControllerMock : public QORMockComponent<QORIDftFrameMiniBoxController> {
  QOR_DECLARE_MOCK(QORIDftFrameMiniBoxController)
  MOCK_METHOD(HRESULT, ShowMiniBox, (QORBaseUnknown * frame), (override));
  MOCK_METHOD(HRESULT, HideMiniBox, (), (override));
  MOCK_METHOD(HRESULT, IsMiniBoxShown, (int* shown), (override));
};

/// Mock of QORIDftFrameMiniBoxProvider.
class QORIDftFrameMiniBoxProviderMock : public QORMockComponent<QORIDftFrameMiniBoxProvider> {
  QOR_DECLARE_MOCK(QORIDftFrameMiniBoxProvider)
  MOCK_METHOD(HRESULT, GetCommandCount, (int* count), (override));
  // Nothing ties this to GetCommandCount: a test that answers a count of 2 must also script
  // indexes 0 and 1.
  MOCK_METHOD(HRESULT, GetCommand, (int index, QORBaseUnknown** command), (override));
  MOCK_METHOD(HRESULT, GetFrame, (QORBaseUnknown * *frame), (override));
};

/// Mock of QORIDrwPrintable.
class QORIDrwPrintableMock : public QORMockComponent<QORIDrwPrintable> {
  QOR_DECLARE_MOCK(QORIDrwPrintable)
  MOCK_METHOD(HRESULT, Print, (QORBaseUnknown * printer), (override));
};

/// Mock of QORIDrwUndoRedo.
class QORIDrwUndoRedoMock : public QORMockComponent<QORIDrwUndoRedo> {
  QOR_DECLARE_MOCK(QORIDrwUndoRedo)
  MOCK_METHOD(HRESULT, UndoRedo, (int undo), (override));
};

/// Mock of QORISpecMemento.
class QORISpecMementoMock : public QORMockComponent<QORISpecMemento> {
  QOR_DECLARE_MOCK(QORISpecMemento)
  MOCK_METHOD(HRESULT, Save, (QORBaseUnknown * *memento), (override));
  // A pointer given as the expected argument is compared by address and holds no reference, so the
  // test keeps the memento alive itself.
  MOCK_METHOD(HRESULT, Restore, (QORBaseUnknown * memento), (override));
  // The verdict goes out through argument 1, apart from the HRESULT: SetArgPointee<1>(1) with S_OK
  // means unchanged.
  MOCK_METHOD(HRESULT, IsUnchanged, (QORBaseUnknown * memento, int* same), (override));
  MOCK_METHOD(HRESULT, Discard, (QORBaseUnknown * memento), (override));
};

#endif
