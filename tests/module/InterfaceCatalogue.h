#ifndef InterfaceCatalogue_h
#define InterfaceCatalogue_h

// The twelve interfaces in registration-table order, with their symbols.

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

#include "InterfaceTable.h"

#include <array>

// The facts joined with the module's symbols for each interface.
struct InterfaceEntry {
  const char* name;
  const char* identifier;
  GUID* exported;  // the IID_ object
  const GUID& (*classId)();
  const char* (*className)();
  QORMetaClass* (*metaObject)();
};

#define INTERFACE_ENTRY(Interface, position)                                                \
  InterfaceEntry {                                                                          \
    kInterfaceTable[position].name, kInterfaceTable[position].identifier, &IID_##Interface, \
        &Interface::ClassId, &Interface::ClassName, &Interface::MetaObject                  \
  }

inline const std::array<InterfaceEntry, 12>& Catalogue() {
  static const std::array<InterfaceEntry, 12> catalogue = {
      INTERFACE_ENTRY(QORI2DLAxisAccess, 0),
      INTERFACE_ENTRY(QORI2DLPlaneAccess, 1),
      INTERFACE_ENTRY(QORI2DLProfileAccess, 2),
      INTERFACE_ENTRY(QORI2DLProfileGeoms, 3),
      INTERFACE_ENTRY(QORI2DLProfileGetProperties, 4),
      INTERFACE_ENTRY(QORI2DLProfileSetProperties, 5),
      INTERFACE_ENTRY(QORIDftDittoVisu, 6),
      INTERFACE_ENTRY(QORIDftFrameMiniBoxController, 7),
      INTERFACE_ENTRY(QORIDftFrameMiniBoxProvider, 8),
      INTERFACE_ENTRY(QORIDrwPrintable, 9),
      INTERFACE_ENTRY(QORIDrwUndoRedo, 10),
      INTERFACE_ENTRY(QORISpecMemento, 11),
  };
  return catalogue;
}

#undef INTERFACE_ENTRY

#endif
