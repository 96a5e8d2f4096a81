#include "QORInterfaceMocks.h"

// Out of line, the mock machinery is compiled here once rather than in every
// test that makes a mock.
#define QOR_DEFINE_MOCK(Interface)              \
  Interface##Mock::Interface##Mock() = default; \
  Interface##Mock::~Interface##Mock() = default;

QOR_DEFINE_MOCK(QORI2DLAxisAccess)
QOR_DEFINE_MOCK(QORI2DLPlaneAccess)
QOR_DEFINE_MOCK(QORI2DLProfileAccess)
QOR_DEFINE_MOCK(QORI2DLProfileGeoms)
QOR_DEFINE_MOCK(QORI2DLProfileGetProperties)
QOR_DEFINE_MOCK(QORI2DLProfileSetProperties)
QOR_DEFINE_MOCK(QORIDftDittoVisu)
QOR_DEFINE_MOCK(QORIDftFrameMiniBoxController)
QOR_DEFINE_MOCK(QORIDftFrameMiniBoxProvider)
QOR_DEFINE_MOCK(QORIDrwPrintable)
QOR_DEFINE_MOCK(QORIDrwUndoRedo)
QOR_DEFINE_MOCK(QORISpecMemento)
