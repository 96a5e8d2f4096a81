#include "QORDictionary.h"

#include "QORMetaClass.h"
#include "QORReadMostlyTable.h"
#include "QORTrace.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

using QORTesting::Operation;

GUID CLSID_QORMetaClass = {0x7D2E4A91, 0x3C5B, 0x4E08, {0xA6, 0x1F, 0x92, 0x0B, 0x5C, 0x73, 0xD4, 0x28}};

namespace {

// FNV-1a of the name's bytes.
std::size_t HashOf(const char* name) {
  std::uint64_t hash = 14695981039346656037u;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
    hash = (hash ^ *c) * 1099511628211u;
  return static_cast<std::size_t>(hash);
}

// The identifier's two halves, mixed so that every bit counts.
std::size_t HashOf(const GUID& id) {
  std::uint64_t half[2];
  static_assert(sizeof half == sizeof id);
  std::memcpy(half, &id, sizeof half);
  const std::uint64_t hash = (half[0] ^ (half[1] * 0x9E3779B97F4A7C15u)) * 0xBF58476D1CE4E5B9u;
  return static_cast<std::size_t>(hash ^ (hash >> 31));
}

// One state of a named entry, never changed once it is in the table:
// entering a name again puts a new state in its place.
struct NamedEntry {
  std::size_t hash;
  info_dic entry;
  info_dic* handedOut;  // what AddDictionary gives for the name; writers only
};

// Accepts the state of the entry named `name`.
auto Named(const char* name) {
  return [name](const NamedEntry& state) { return std::strcmp(state.entry.name, name) == 0; };
}

struct Binding {
  std::size_t hash;
  GUID iid;
  QORMetaClass* metaClass;
};

// Readers search the tables without the mutex; writers hold it. States and
// bindings are never removed; the deques keep their addresses stable.
struct Dictionary {
  std::mutex mutex;
  QORReadMostlyTable<NamedEntry> names;
  QORReadMostlyTable<Binding> identifiers;
  std::deque<NamedEntry> states;
  std::deque<info_dic> handedOut;
  std::deque<Binding> bindings;

  const NamedEntry* Find(const char* name) const {
    return names.Find(HashOf(name), Named(name));
  }

  const Binding* Find(const GUID& iid) const {
    return identifiers.Find(HashOf(iid),
                            [&iid](const Binding& binding) { return binding.iid == iid; });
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
  const info_dic entry{id,         typeId,  name,  entryKind, libraryName, object,
                       parentName, factory, scope, flags,     generation,  alias};
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  const NamedEntry* previous = dictionary.Find(name);
  info_dic* handedOut = previous ? previous->handedOut : &dictionary.handedOut.emplace_back(entry);
  const NamedEntry& state =
      dictionary.states.emplace_back(NamedEntry{HashOf(name), entry, handedOut});
  dictionary.names.Put(&state, Named(name));
  *handedOut = entry;
  return handedOut;
}

bool QueryDictionary(const char* name, info_dic& entry) {
  if (!name) return false;
  const NamedEntry* found = TheDictionary().Find(name);
  if (found) entry = found->entry;
  return found != nullptr;
}

QORMetaClass* QueryMetaObject(const char* className) {
  QORTrace::Enter(Operation::QueryMetaObject, nullptr);
  if (!className) return nullptr;
  const NamedEntry* found = TheDictionary().Find(className);
  if (!found || !found->entry.typeId || *found->entry.typeId != CLSID_QORMetaClass) return nullptr;
  return static_cast<QORMetaClass*>(found->entry.object);
}

bool QORFillDictionary::Register(const GUID& iid, QORMetaClass* metaClass) {
  if (QORTrace::Enter(Operation::FillDictionaryRegister, metaClass, iid) == QORTrace::Outcome::Fail)
    return false;
  QORTrace::NoteRegistration(iid, metaClass);
  if (!metaClass) return false;
  Dictionary& dictionary = TheDictionary();
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  if (const Binding* existing = dictionary.Find(iid)) return existing->metaClass == metaClass;
  const Binding& binding = dictionary.bindings.emplace_back(Binding{HashOf(iid), iid, metaClass});
  dictionary.identifiers.Put(&binding, [](const Binding&) { return false; });
  return true;
}

QORMetaClass* QORFillDictionary::Lookup(const GUID& iid) {
  const Binding* found = TheDictionary().Find(iid);
  return found ? found->metaClass : nullptr;
}
