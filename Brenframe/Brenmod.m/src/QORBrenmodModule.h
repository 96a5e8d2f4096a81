#ifndef QORBrenmodModule_h
#define QORBrenmodModule_h

// Inside the module: Brenmod declared from its one list of interfaces, for
// the interfaces' definitions and its registration table
// (QORBrenmodModule.cpp): each interface's identifier and handle, its
// registration function, the module object and the framework name that
// every metaclass carries.

#include "QORInterfaceDefinition.h"
#include "QORInterfaceList.h"

QOR_DECLARE_INTERFACE_MODULE(Brenmod, "Brenframe", QOR_INTERFACE_LIST);

#endif
