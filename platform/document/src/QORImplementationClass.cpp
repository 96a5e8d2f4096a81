#include "QORImplementationClass.h"

#include "QORBaseUnknown.h"
#include "QORDictionary.h"
#include "QORDocumentInterfaces.h"
#include "QORMetaClass.h"
#include "om_guard.h"

#include <deque>
#include <string>

namespace {

// Names and identifiers of the classes made here; entries are never removed
// and a deque keeps their addresses stable, since the metaclasses and the
// dictionary borrow them.
struct ClassStore {
  std::deque<std::string> names;
  std::deque<GUID> ids;
};

ClassStore& TheStore() {
  static auto* const store = new ClassStore;  // never destroyed: metaclasses outlive exit
  return *store;
}

// A class identifier of its own for each name: FNV-1a of the name in the
// first field, a fixed tail that marks the platform's implementation classes.
GUID ClassIdOf(const std::string& name) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return GUID{hash, 0x51C0, 0x4D0C, {0x8A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
}

// Like QueryMetaObject, but not counted as a call of it: tests count the
// services' own lookups.
QORMetaClass* Registered(const char* className) {
  info_dic entry{};
  if (!QueryDictionary(className, entry) || !entry.typeId || *entry.typeId != CLSID_QORMetaClass)
    return nullptr;
  return static_cast<QORMetaClass*>(entry.object);
}

}  // namespace

QORMetaClass* QORImplementationClass(const char* className) {
  if (!className) return nullptr;
  if (QORMetaClass* existing = Registered(className)) return existing;

  om_guard guard;
  // Another thread may have made it while this one waited.
  if (QORMetaClass* existing = Registered(className)) return existing;
  ClassStore& store = TheStore();
  const std::string& name = store.names.emplace_back(className);
  GUID& id = store.ids.emplace_back(ClassIdOf(name));
  auto* metaClass = new QORMetaClass(&id, name.c_str(), QORBaseUnknown::MetaObject(), nullptr,
                                     QORTypeOfClassImplementation);
  metaClass->SetFWname(QORPlatformFrameworkName);
  AddDictionary(&id, &CLSID_QORMetaClass, name.c_str(), "MetaObject", QORPlatformFrameworkName,
                metaClass, "QORBaseUnknown", nullptr, 1, 0, 2, nullptr);
  return metaClass;
}
