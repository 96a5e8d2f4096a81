#include "QORDictionary.h"

#include "QORMetaClass.h"
#include "QORReadMostlyTable.h"
#include "QORTrace.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

using QORTrace::Operation;

GUID CLSID_QORMetaClass = {
    0x7D2E4A91, 0x3C5B, 0x4E08, {0xA6, 0x1F, 0x92, 0x0B, 0x5C, 0x73, 0xD4, 0x28}};

namespace {

// A name as the table looks it up: its hash and its length, from one pass
// over its bytes (a rotation and an exclusive or each, mixed once at the
// end: names are short and are looked up on hot paths).
struct NameKey {
  const char* name;
  std::size_t length;
  std::size_t hash;
};

NameKey KeyOf(const char* name) {
  std::uint64_t hash = 0;
  std::size_t length = 0;
  for (; name[length]; ++length)
    hash = ((hash << 7) | (hash >> 57)) ^ static_cast<unsigned char>(name[length]);
  hash = (hash ^ length) * 0x9E3779B97F4A7C15u;
  hash = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9u;
  return NameKey{name, length, static_cast<std::size_t>(hash ^ (hash >> 32))};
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
  std::size_t length;  // of entry.name
  info_dic entry;
  info_dic* handedOut;  // what AddDictionary gives for the name; writers only
};

// Accepts the state of the entry named as `key` says.
auto Named(const NameKey& key) {
  return [key](const NamedEntry& state) {
    return state.length == key.length && std::memcmp(state.entry.name, key.name, key.length) == 0;
  };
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

  const NamedEntry* Find(const NameKey& key) const { return names.Find(key.hash, Named(key)); }

  const Binding* Find(const GUID& iid) const {
    return identifiers.Find(HashOf(iid),
                            [&iid](const Binding& binding) { return binding.iid == iid; });
  }
};

Dictionary& TheDictionary() {
  static auto* const dictionary = new Dictionary;  // never destroyed: used until exit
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
  const NameKey key = KeyOf(name);
  const NamedEntry* previous = dictionary.Find(key);
  info_dic* handedOut = previous ? previous->handedOut : &dictionary.handedOut.emplace_back(entry);
  const NamedEntry& state =
      dictionary.states.emplace_back(NamedEntry{key.hash, key.length, entry, handedOut});
  dictionary.names.Put(&state, Named(key));
  *handedOut = entry;
  return handedOut;
}

bool QueryDictionary(const char* name, info_dic& entry) {
  if (!name) return false;
  const NamedEntry* found = TheDictionary().Find(KeyOf(name));
  if (found) entry = found->entry;
  return found != nullptr;
}

QORMetaClass* QueryMetaObject(const char* className) {
  QORTrace::Enter(Operation::QueryMetaObject, nullptr, className);
  if (!className) return nullptr;
  const NamedEntry* found = TheDictionary().Find(KeyOf(className));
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
