#ifndef QORDictionary_h
#define QORDictionary_h

#include "GUID.h"
#include "QORPlatformExport.h"

class QORMetaClass;

// Type identifier of dictionary entries that hold a metaclass.
extern QOR_PLATFORM_API GUID CLSID_QORMetaClass;

// One entry of the process-wide dictionary. Every pointer is borrowed from
// the caller of AddDictionary and must outlive the process's use of it.
struct info_dic {
  const GUID* id;
  const GUID* typeId;
  const char* name;
  const char* entryKind;
  const char* libraryName;
  void* object;
  const char* parentName;
  void* factory;
  int scope;
  int flags;
  int generation;
  const char* alias;
};

// The process-wide dictionary. Lookups (QueryDictionary, QueryMetaObject,
// QORFillDictionary::Lookup) take no lock and write nothing shared, on any
// thread, also while another thread enters or binds; they find a name or an
// identifier by hashing it. Entering and binding are serialised.

// Enters a class into the dictionary under `name`. One entry per name: a
// later call with a name already present replaces what the entry holds, so
// that a class whose first entering was abandoned half-way is found as
// entered again. The result stays valid for the life of the process; read it
// through QueryDictionary while other threads may enter classes.
QOR_PLATFORM_API const info_dic* AddDictionary(const GUID* id, const GUID* typeId, const char* name,
                                               const char* entryKind, const char* libraryName,
                                               void* object, const char* parentName, void* factory,
                                               int scope, int flags, int generation,
                                               const char* alias);

// Copies the entry named `name` into `entry`; false when there is none.
QOR_PLATFORM_API bool QueryDictionary(const char* name, info_dic& entry);

// The metaclass entered under `className`, or null; no reference is taken.
QOR_PLATFORM_API QORMetaClass* QueryMetaObject(const char* className);

// Binds interface identifiers to their metaclasses.
class QOR_PLATFORM_API QORFillDictionary {
public:
  // Binds `iid` to `metaClass`. False when `iid` is already bound to another
  // metaclass (the first binding stays) or `metaClass` is null.
  static bool Register(const GUID& iid, QORMetaClass* metaClass);
  // The metaclass bound to `iid`, or null.
  static QORMetaClass* Lookup(const GUID& iid);
};

#endif
