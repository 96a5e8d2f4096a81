#ifndef NotemodInterfaces_h
#define NotemodInterfaces_h

// Inside the module: its interfaces, written once. The definitions take
// their identifiers from this list, and the registration table its order:
//   X(Name, Identifier, Handle)
// Identifier: new for each interface, never another module's.
// Handle: HANDLE when the interface has a Name_var handle, else NO_HANDLE.

#include "QORInterfaceDefinition.h"

#define NOTEMOD_INTERFACE_LIST(X)                                      \
  X(QORINoteAnchor, "8F55657B-1EE3-4117-945F-A2C5032A9D98", NO_HANDLE) \
  X(QORINoteText, "47ED855B-3F54-486C-80D7-2F130392C530", HANDLE)

// The module Notemod of the framework Noteframe, which every metaclass of
// its interfaces names.
QOR_DECLARE_INTERFACE_MODULE(Notemod, "Noteframe", NOTEMOD_INTERFACE_LIST);

#endif
