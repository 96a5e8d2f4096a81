#ifndef QORPlatformInterface_h
#define QORPlatformInterface_h

// The members that every interface of the platform's document model
// declares, written once.

#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORPlatformExport.h"

class QORMetaClass;

// The special members, protected, for the components that implement the
// interface, and the three class-level queries, public:
//  - ClassId(): IID_<Interface> itself.
//  - ClassName(): the interface's name, under which the dictionary holds it;
//    the text is the platform's.
//  - MetaObject(): the interface's metaclass (framework "QORPlatform"),
//    created, entered in the dictionary and bound to IID_<Interface> on
//    first use.
// The class's access is public after it, for the interface's operations.
#define QOR_DECLARE_PLATFORM_INTERFACE(Interface) \
protected:                                        \
  Interface();                                    \
  Interface(const Interface& other);              \
  Interface& operator=(const Interface& other);   \
  ~Interface() override;                          \
                                                  \
public:                                           \
  static const GUID& ClassId();                   \
  static const char* ClassName();                 \
  static QORMetaClass* MetaObject();

#endif
