#ifndef QORImplementationClass_h
#define QORImplementationClass_h

#include "QORPlatformExport.h"

class QORMetaClass;

// The registry of implementation classes by name: what the implementation
// object of a component (GetImpl(0)) answers to GetMetaObject, and what
// QueryMetaObject finds under the class name.
//
// Gives the metaclass of the implementation class `className`. On the first
// call for a name it creates the metaclass (kind implementation, parent
// QORBaseUnknown's, framework "QORPlatform", a class identifier of its own),
// under om_guard, and enters it into the dictionary under that name; later
// calls, from any thread, give the same pointer. When the dictionary already
// holds a metaclass under the name (an interface's, say), that one is given.
// No reference is involved. Null for a null name.
QOR_PLATFORM_API QORMetaClass* QORImplementationClass(const char* className);

#endif
