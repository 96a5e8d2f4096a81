#include "ModuleInspection.h"

#include "FileName.h"
#include "GUID.h"
#include "InspectFailure.h"
#include "Library.h"
#include "ModuleSearch.h"
#include "QORDictionary.h"
#include "QOREnvironment.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr char kDevelopmentStageVariable[] = "QORDevelopmentStage";
constexpr char kSwitchClass[] = "QORNewDimActivation";
constexpr const char* kSwitchQueries[] = {"NoV4ContCreation", "IsNewDimActivated",
                                          "NoLdrLdcActivated", "Slope", "Depth"};

// A query without arguments that answers an int: the marker and the switches.
using Query = int (*)();

Query OwnQuery(void* handle, const std::string& symbol) {
  return reinterpret_cast<Query>(OwnFunction(handle, symbol));
}

std::optional<std::string> TextOf(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

InterfaceBinding Describe(const GUID& iid, const QORMetaClass* metaClass) {
  char text[QORGUIDTextLength + 1];
  QORFormatGUID(iid, text);
  InterfaceBinding binding;
  binding.identifier = text;
  if (!metaClass) return binding;
  binding.name = TextOf(metaClass->GetName());
  binding.framework = TextOf(metaClass->GetFWname());
  if (const QORMetaClass* parent = metaClass->GetParent())
    binding.parent = TextOf(parent->GetName());
  binding.kind = metaClass->GetTypeOfClass();
  binding.dictionaryBinds = QORFillDictionary::Lookup(iid) == metaClass;
  return binding;
}

// Pairs the table's non-null entries, in order, with what the platform
// recorded of running them.
RegistrationTable ReadTable(const QORModuleRecord& record, const std::string& file) {
  RegistrationTable table;
  table.size = static_cast<int>(record.last - record.first) + 1;
  std::size_t ran = 0;
  for (const QOROMRegistrationFunction* entry = record.first; entry <= record.last; ++entry) {
    if (!*entry) continue;
    if (!record.registered || ran >= record.registrations.size() ||
        record.registrations[ran].function != *entry)
      throw InspectFailure(ExitCode::RegistrationFailed,
                           "the platform did not run the registration table of " + file);
    const QORRegistrationRecord& run = record.registrations[ran++];
    TableEntry row;
    row.index = static_cast<int>(entry - record.first);
    row.returnsModule = run.returned == record.module;
    for (const auto& [iid, metaClass] : run.bindings)
      row.bindings.push_back(Describe(iid, metaClass));
    table.entries.push_back(std::move(row));
  }
  return table;
}

// The tables of the module objects that the library of `handle` built: a
// library may bring others in with it, whose tables are theirs.
std::vector<RegistrationTable> TablesOf(void* handle, const std::string& file) {
  std::vector<RegistrationTable> tables;
  for (const QORModuleRecord& record : QORModuleLoader::Modules())
    if (record.first && InLibrary(handle, record.first)) tables.push_back(ReadTable(record, file));
  return tables;
}

std::vector<SwitchAnswer> SwitchesOf(void* handle) {
  std::vector<SwitchAnswer> switches;
  for (const char* query : kSwitchQueries) {
    SwitchAnswer answer{query, std::nullopt};
    if (const Query function = OwnQuery(handle, StaticMemberSymbol(kSwitchClass, query)))
      answer.answer = function();
    switches.push_back(answer);
  }
  return switches;
}

void* LoadThroughPlatform(const std::string& file, const std::string& shownFile) {
  std::string loaderMessage;
  void* handle = nullptr;
  try {
    handle = QORModuleLoader::Load(PathToOpen(file), loaderMessage);
  } catch (const std::exception& exception) {
    throw InspectFailure(
        ExitCode::RegistrationFailed,
        shownFile + " raised an exception while loaded and registered: " + exception.what());
  } catch (...) {
    throw InspectFailure(
        ExitCode::RegistrationFailed,
        shownFile + " raised an exception of unknown type while loaded and registered");
  }
  if (!handle) throw InspectFailure(ExitCode::NotLoadable, "not loadable: " + loaderMessage);
  return handle;
}

}  // namespace

LoadedModule LoadModule(const std::string& file) {
  LoadedModule module;
  module.name = ModuleNameOfFile(file);
  module.file = fs::absolute(file).lexically_normal().string();
  module.handle = LoadThroughPlatform(file, module.file);

  module.markerSymbol = kMarkerPrefix + module.name;
  const Query marker = OwnQuery(module.handle, module.markerSymbol);
  // A marker declared without extern "C" is exported under its C++ name,
  // which the platform's tools do not look for.
  if (!marker && OwnQuery(module.handle, FreeFunctionSymbol(module.markerSymbol)))
    throw InspectFailure(ExitCode::NotAModule,
                         module.file + " is not a module of this platform: its marker " +
                             module.markerSymbol + " has C++ linkage (exported as " +
                             FreeFunctionSymbol(module.markerSymbol) +
                             "); declare it extern \"C\"");
  if (!marker)
    throw InspectFailure(ExitCode::NotAModule, module.file +
                                                   " is not a module of this platform: it exports "
                                                   "no function " +
                                                   module.markerSymbol);
  module.markerAnswer = marker();
  if (module.markerAnswer != 1)
    throw InspectFailure(ExitCode::NotAModule,
                         module.file + " is not a module of this platform: " + module.markerSymbol +
                             " answers " + std::to_string(module.markerAnswer) + ", not 1");
  return module;
}

ModuleReport InspectModule(const std::string& file) {
  const LoadedModule module = LoadModule(file);
  ModuleReport report;
  report.name = module.name;
  report.file = module.file;
  report.markerSymbol = module.markerSymbol;
  report.markerAnswer = module.markerAnswer;
  report.tables = TablesOf(module.handle, module.file);
  report.switches = SwitchesOf(module.handle);
  return report;
}

bool DevelopmentStageInEnvironment() {
  const char* value = QORGetEnv(kDevelopmentStageVariable);
  return value && std::strcmp(value, "TRUE") == 0;
}

const char* KindName(int kind) {
  switch (kind) {
    case QORTypeOfClassImplementation:
      return "implementation";
    case QORTypeOfClassExtension:
      return "extension";
    case QORTypeOfClassInterface:
      return "interface";
    default:
      return "unknown";
  }
}
