#include "QORModuleLoader.h"

#include "QORSharedLibrary.h"
#include "QORTrace.h"

#include <algorithm>
#include <mutex>

using QORTrace::Operation;

namespace {

struct ModuleEntry {
  QORModuleRecord record;
  void* handle = nullptr;  // the library's handle, when QORModuleLoader loaded it
  long loadToken = 0;      // which Load call constructed it
};

// A module object that was refused, and why, for the Load call that
// constructed it.
struct Refusal {
  long loadToken;
  std::string message;
};

struct Registry {
  std::mutex mutex;
  std::vector<ModuleEntry> modules;
  std::vector<Refusal> refusals;
  long nextLoadToken = 1;
};

Registry& TheRegistry() {
  static auto* const registry = new Registry;  // modules may outlive static destruction
  return *registry;
}

// The Load call running on this thread, so that modules constructed by the
// library's initialisers can be tied to the library's handle.
thread_local long currentLoadToken = 0;
// Where Register calls of the entry being run on this thread are noted.
thread_local std::vector<std::pair<GUID, QORMetaClass*>>* currentBindings = nullptr;

// Why the table range [first, last] must not be walked, or null: both ends
// must be set, in order, and lie in one loaded library image. A range that
// leaves its image would be read past its end and its garbage called.
const char* RangeProblem(const QOROMRegistrationFunction* first,
                         const QOROMRegistrationFunction* last) {
  if (!first || !last) return "is null";
  if (last < first) return "is reversed: its last entry comes before its first";
  const std::string library = QORSharedLibrary::FileOf(first);
  if (library.empty() || QORSharedLibrary::FileOf(last) != library)
    return "is absurd: its ends do not lie in one loaded library";
  return nullptr;
}

std::vector<QORRegistrationRecord> RunTable(const QOROMRegistrationFunction* first,
                                            const QOROMRegistrationFunction* last) {
  std::vector<QORRegistrationRecord> records;
  if (RangeProblem(first, last)) return records;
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
  // A module object over a range that cannot be walked is not entered: its
  // table never runs, and the Load call that constructed it fails.
  if (const char* problem = RangeProblem(first_, last_)) {
    std::string message = QORSharedLibrary::FileOf(this);
    message += (message.empty() ? "" : ": ") +
               std::string("module object refused: its table range ") + problem;
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (currentLoadToken) registry.refusals.push_back({currentLoadToken, std::move(message)});
    return;
  }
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
  modules.erase(
      std::remove_if(modules.begin(), modules.end(),
                     [this](const ModuleEntry& entry) { return entry.record.module == this; }),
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
  std::string refused;
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& refusals = registry.refusals;
    for (const Refusal& refusal : refusals)
      if (refusal.loadToken == token) refused = refusal.message;
    refusals.erase(
        std::remove_if(refusals.begin(), refusals.end(),
                       [token](const Refusal& refusal) { return refusal.loadToken == token; }),
        refusals.end());
    if (!refused.empty()) {
      // The library's other module objects are forgotten with it: it is
      // not a module that the platform runs.
      auto& modules = registry.modules;
      modules.erase(
          std::remove_if(modules.begin(), modules.end(),
                         [token](const ModuleEntry& entry) { return entry.loadToken == token; }),
          modules.end());
    }
    for (ModuleEntry& entry : registry.modules)
      if (entry.loadToken == token) entry.handle = handle;
  }
  if (!refused.empty()) {
    error = refused;
    QORSharedLibrary::Close(handle);
    return nullptr;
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
    modules.erase(
        std::remove_if(modules.begin(), modules.end(),
                       [handle](const ModuleEntry& entry) { return entry.handle == handle; }),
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
