#include "QORDictionary.h"

#include "QORMetaClass.h"
#include "QORTrace.h"

#include <cstring>
#include <deque>
#include <mutex>

using QORTesting::Operation;

GUID CLSID_QORMetaClass = {0x7D2E4A91, 0x3C5B, 0x4E08, {0xA6, 0x1F, 0x92, 0x0B, 0x5C, 0x73, 0xD4, 0x28}};

namespace {

struct Binding {
  GUID iid;
  QORMetaClass* metaClass;
};

// Entries are never removed; a deque keeps their addresses stable.
struct Dictionary {
  std::mutex mutex;
  std::deque<info_dic> entries;
  std::deque<Binding> bindings;

  info_dic* FindLocked(const char* name) {
    for (info_dic& entry : entries)
      if (entry.name && std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
  }
};

Dictionary& TheDictionary() {
  static Dictionary* const dictionary = new Dictionary;  // never destroyed: used until exit
  return *dictionary;
}

}  // namespace

const info_dic* AddDictionary(const GUID* id, const GUID* typeId, const char* name,
                              const char* entryKind, const char* libraryName, void* object,
                              const char* parentName, void* factory, int scope, int flags,
                              int generation, const char* alias) {
  QORTrace::Enter(Operation::AddDictionary, object, id, typeId, name, entryKind, libraryName,
                  object ? "object" : nullptr, parentName, factory ? "factory" : nullptr, scope,
                  flags, generation, alias);
  if (!name) return nullptr;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  const info_dic entry{id,     typeId,  name,  entryKind, libraryName, object,
                       parentName, factory, scope, flags,     generation,  alias};
  if (info_dic* existing = dictionary.FindLocked(name)) {
    *existing = entry;
    return existing;
  }
  dictionary.entries.push_back(entry);
  return &dictionary.entries.back();
}

bool QueryDictionary(const char* name, info_dic& entry) {
  if (!name) return false;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  const info_dic* found = dictionary.FindLocked(name);
  if (found) entry = *found;
  return found != nullptr;
}

QORMetaClass* QueryMetaObject(const char* className) {
  QORTrace::Enter(Operation::QueryMetaObject, nullptr);
  info_dic entry{};
  if (!QueryDictionary(className, entry) || !entry.typeId || *entry.typeId != CLSID_QORMetaClass)
    return nullptr;
  return static_cast<QORMetaClass*>(entry.object);
}

bool QORFillDictionary::Register(const GUID& iid, QORMetaClass* metaClass) {
  if (QORTrace::Enter(Operation::FillDictionaryRegister, metaClass, iid) ==
      QORTrace::Outcome::Fail)
    return false;
  QORTrace::NoteRegistration(iid, metaClass);
  if (!metaClass) return false;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  for (const Binding& binding : dictionary.bindings)
    if (binding.iid == iid) return binding.metaClass == metaClass;
  dictionary.bindings.push_back(Binding{iid, metaClass});
  return true;
}

QORMetaClass* QORFillDictionary::Lookup(const GUID& iid) {
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  for (const Binding& binding : dictionary.bindings)
    if (binding.iid == iid) return binding.metaClass;
  return nullptr;
}
