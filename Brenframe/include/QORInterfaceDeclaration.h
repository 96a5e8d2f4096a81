#ifndef QORInterfaceDeclaration_h
#define QORInterfaceDeclaration_h

/// @file
/// The members that every interface of the framework declares. An interface
/// class derives from QORBaseUnknown alone and adds only pure virtual
/// operations after the platform's sixteen; see @ref interface_rules.

#include "BrenmodExport.h"
#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"

class QORMetaClass;

/// Constructors, destructor and assignments, for the classes that implement
/// the interface. Copy and move both copy the QORBaseUnknown part, which
/// makes a new component.
#define QOR_DECLARE_SPECIAL_MEMBERS(Interface)                                  \
public:                                                                         \
  /** A new component, with one reference: its creator's. */                    \
  Interface();                                                                  \
  /** A new component, with one reference and none of `other`'s interfaces. */  \
  Interface(const Interface& other);                                            \
  /** The same as the copy: a new component; `other` is left as it was. */      \
  Interface(Interface&& other);                                                 \
  /** Run by the last Release; nothing of its own. */                           \
  ~Interface() override;                                                        \
  /** Assigns nothing of the component: identity, count and interfaces stay. */ \
  Interface& operator=(const Interface& other);                                 \
  /** The same as the copy assignment. */                                       \
  Interface& operator=(Interface&& other);

/// The special members and the three class-level queries. The metaclass is
/// created on the first call of ClassName() or MetaObject(), or of the
/// registration, whichever comes first; later calls take no lock.
#define QOR_DECLARE_INTERFACE(Interface)                                         \
  QOR_DECLARE_SPECIAL_MEMBERS(Interface)                                         \
  /** The identifier IID_##Interface itself; creates nothing. */                 \
  static const GUID& ClassId();                                                  \
  /** The interface's name, held by its metaclass (not to be freed). */          \
  static const char* ClassName();                                                \
  /** The interface's metaclass, the same in the whole process; no reference. */ \
  static QORMetaClass* MetaObject();

#endif
