#ifndef QORInterfaceDeclaration_h
#define QORInterfaceDeclaration_h

// The members that every interface of the framework declares. An interface
// class derives from QORBaseUnknown alone and adds only pure virtual
// operations after the platform's sixteen.

#include "BrenmodExport.h"
#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"

class QORMetaClass;

// Constructors, destructor and assignments, for the classes that implement
// the interface. Copy and move both copy the QORBaseUnknown part, which
// makes a new component.
#define QOR_DECLARE_SPECIAL_MEMBERS(Interface)                                                 \
public:                                                                                        \
  Interface();                                                                                 \
  Interface(const Interface& other);                                                           \
  Interface(Interface&& other);                                                                \
  ~Interface() override;                                                                       \
  Interface& operator=(const Interface& other);                                                \
  Interface& operator=(Interface&& other);

// The special members and the three class-level queries.
//  - ClassId(): the identifier IID_<Interface> itself; creates nothing.
//  - ClassName(): the interface's name, held by its metaclass (not to be freed).
//  - MetaObject(): the interface's metaclass, the same in the whole process.
// The metaclass is created on the first call of either of the last two, or
// of the registration, whichever comes first; later calls take no lock.
#define QOR_DECLARE_INTERFACE(Interface)                                                       \
  QOR_DECLARE_SPECIAL_MEMBERS(Interface)                                                       \
  static const GUID& ClassId();                                                                \
  static const char* ClassName();                                                              \
  static QORMetaClass* MetaObject();

#endif
