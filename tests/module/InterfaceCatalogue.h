#ifndef InterfaceCatalogue_h
#define InterfaceCatalogue_h

// The module's interfaces in registration-table order, with their symbols,
// from the one list of them (QORInterfaceList.h).

#include "InterfaceTable.h"
#include "QORListedInterfaceHeaders.h"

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

#define INTERFACE_ENTRY(Name, Identifier, Handle, Operations, First, Last) \
  InterfaceEntry{#Name,          Identifier,       &IID_##Name,            \
                 &Name::ClassId, &Name::ClassName, &Name::MetaObject},

inline const std::array<InterfaceEntry, kInterfaceCount>& Catalogue() {
  static const std::array<InterfaceEntry, kInterfaceCount> catalogue = {
      {QOR_INTERFACE_LIST(INTERFACE_ENTRY)}};
  return catalogue;
}

#undef INTERFACE_ENTRY

#endif
