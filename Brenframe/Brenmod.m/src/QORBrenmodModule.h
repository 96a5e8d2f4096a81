#ifndef QORBrenmodModule_h
#define QORBrenmodModule_h

// Inside the module: its one module object and its registration entries.

class QOROMModule;

// Address of the module object. Valid from load on, even before the object
// is constructed, so registration may run at any time.
QOROMModule* QORBrenmodModule();

// The registration entries, one per interface; reached only through the table.
QOROMModule* QORRegister_QORI2DLAxisAccess();
QOROMModule* QORRegister_QORI2DLPlaneAccess();
QOROMModule* QORRegister_QORI2DLProfileAccess();
QOROMModule* QORRegister_QORI2DLProfileGeoms();
QOROMModule* QORRegister_QORI2DLProfileGetProperties();
QOROMModule* QORRegister_QORI2DLProfileSetProperties();
QOROMModule* QORRegister_QORIDftDittoVisu();
QOROMModule* QORRegister_QORIDftFrameMiniBoxController();
QOROMModule* QORRegister_QORIDftFrameMiniBoxProvider();
QOROMModule* QORRegister_QORIDrwPrintable();
QOROMModule* QORRegister_QORIDrwUndoRedo();
QOROMModule* QORRegister_QORISpecMemento();

#endif
