#ifndef QORDocumentInterfaces_h
#define QORDocumentInterfaces_h

// Inside the platform: what the document interfaces share.

#include "GUID.h"

class QORMetaClass;

// The framework name of the platform's own classes and interfaces.
inline constexpr char QORPlatformFrameworkName[] = "QORPlatform";

// Creates the metaclass of the platform interface `name` (kind interface,
// parent QORBaseUnknown's, framework "QORPlatform") under om_guard, enters
// it into the dictionary and binds `iid` to it. Called once per interface,
// from the initialiser of a function-local static.
QORMetaClass* QORCreateDocumentInterfaceMetaClass(GUID& iid, const char* name);

// Makes sure that the four document interfaces are in the dictionary.
void QOREnsureDocumentInterfaces();

#endif
