#include "QORModuleLoader.h"

#include "QORSharedLibrary.h"
#include "QORTrace.h"

#include <algorithm>
#include <mutex>

using QORTesting::Operation;

namespace {

struct ModuleEntry {
  QORModuleRecord record;
  void* handle = nullptr;  // the library's handle, when QORModuleLoader loaded it
  long loadToken = 0;      // which Load call constructed it
};

struct Registry {
  std::mutex mutex;
  std::vector<ModuleEntry> modules;
  long nextLoadToken = 1;
};

Registry& TheRegistry() {
  static Registry* const registry = new Registry;  // modules may outlive static destruction
  return *registry;
}

// The Load call running on this thread, so that modules constructed by the
// library's initialisers can be tied to the library's handle.
thread_local long currentLoadToken = 0;
// Where Register calls of the entry being run on this thread are noted.
thread_local std::vector<std::pair<GUID, QORMetaClass*>>* currentBindings = nullptr;

std::vector<QORRegistrationRecord> RunTable(const QOROMRegistrationFunction* first,
                                            const QOROMRegistrationFunction* last) {
  std::vector<QORRegistrationRecord> records;
  for (const QOROMRegistrationFunction* entry = first; entry <= last; ++entry) {
    if (!*entry) continue;
    QORTrace::Enter(Operation::RegistrationCall, reinterpret_cast<const void*>(*entry));
    QORRegistrationRecord record{*entry, nullptr, {}};
    currentBindings = &record.bindings;
    try {
      record.returned = (*entry)();
    } catch (...) {
      currentBindings = nullptr;
      throw;
    }
    currentBindings = nullptr;
    records.push_back(std::move(record));
  }
  return records;
}

// Serialises RunRegistrations, so that two of them never run one pending
// table twice; RunRegistrationsOf, an explicit rerun, is not held back.
std::mutex runMutex;

}  // namespace

void QORTrace::NoteRegistration(const GUID& iid, QORMetaClass* metaClass) {
  if (currentBindings) currentBindings->emplace_back(iid, metaClass);
}

QOROMModule::QOROMModule(const QOROMModuleInfo& info) : first_(info.first), last_(info.last) {
  QORTrace::Enter(Operation::ModuleConstruct, this);
  Registry& registry = TheRegistry();
  ModuleEntry entry;
  entry.record = QORModuleRecord{this, QORSharedLibrary::FileOf(first_), first_, last_, false, {}};
  entry.loadToken = currentLoadToken;
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.modules.push_back(std::move(entry));
}

QOROMModule::~QOROMModule() {
  QORTrace::Enter(Operation::ModuleDestroy, this);
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto& modules = registry.modules;
  modules.erase(std::remove_if(modules.begin(), modules.end(),
                               [this](const ModuleEntry& entry) {
                                 return entry.record.module == this;
                               }),
                modules.end());
}

void* QORModuleLoader::Load(const std::string& path, std::string& error) {
  Registry& registry = TheRegistry();
  long token;
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    token = registry.nextLoadToken++;
  }
  currentLoadToken = token;
  void* handle = QORSharedLibrary::Open(path, error);
  currentLoadToken = 0;
  if (!handle) return nullptr;
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (ModuleEntry& entry : registry.modules)
      if (entry.loadToken == token) entry.handle = handle;
  }
  RunRegistrations();
  return handle;
}

int QORModuleLoader::RunRegistrations() {
  std::lock_guard<std::mutex> run(runMutex);
  std::vector<const QOROMModule*> pending;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const ModuleEntry& entry : registry.modules)
      if (!entry.record.registered) pending.push_back(entry.record.module);
  }
  int called = 0;
  for (const QOROMModule* module : pending) called += RunRegistrationsOf(module);
  return called;
}

int QORModuleLoader::RunRegistrationsOf(const QOROMModule* module) {
  // The table is read outside the registry's lock: entries call the platform.
  std::vector<QORRegistrationRecord> records = RunTable(module->First(), module->Last());
  const int called = static_cast<int>(records.size());
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (ModuleEntry& entry : registry.modules) {
    if (entry.record.module != module) continue;
    entry.record.registered = true;
    entry.record.registrations = std::move(records);
    break;
  }
  return called;
}

bool QORModuleLoader::Unload(void* handle) {
  if (!handle) return false;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& modules = registry.modules;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [handle](const ModuleEntry& entry) {
                                   return entry.handle == handle;
                                 }),
                  modules.end());
  }
  return QORSharedLibrary::Close(handle);
}

std::vector<QORModuleRecord> QORModuleLoader::Modules() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<QORModuleRecord> records;
  for (const ModuleEntry& entry : registry.modules) records.push_back(entry.record);
  return records;
}

void* QORModuleLoader::FindSymbol(void* handle, const char* name) {
  return handle && name ? QORSharedLibrary::FindSymbol(handle, name) : nullptr;
}
