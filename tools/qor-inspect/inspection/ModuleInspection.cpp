#include "ModuleInspection.h"

#include "File.h"
#include "FileName.h"
#include "GUID.h"
#include "InspectFailure.h"
#include "Library.h"
#include "ModuleFileBytes.h"
#include "ModuleFileCheck.h"
#include "ModuleImage.h"
#include "ModuleSearch.h"
#include "Process.h"
#include "QORDictionary.h"
#include "QOREnvironment.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"
#include "SystemError.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kDevelopmentStageVariable[] = "QORDevelopmentStage";
constexpr char kSwitchClass[] = "QORNewDimActivation";
// The order here is the order of the answers in a report. ReportDefects compares the two position
// by position, so a report made with another list or order counts as defective.
constexpr const char* kSwitchQueries[] = {"NoV4ContCreation", "IsNewDimActivated",
                                          "NoLdrLdcActivated", "Slope", "Depth"};

// A query without arguments that answers an int: the marker and the switches.
using Query = int (*)();

// The cast fixes the signature without checking it, so pass only symbols of functions that take
// nothing and return int. Callers test the result for null before they call it.
Query OwnQuery(void* handle, const std::string& symbol) {
  return reinterpret_cast<Query>(OwnFunction(handle, symbol));
}

// Constructing a std::string from a null pointer is undefined, so null becomes nullopt. An empty
// text stays a present, empty string.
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
  binding.dictionaryFindsName =
      metaClass->GetName() && QueryMetaObject(metaClass->GetName()) == metaClass;
  return binding;
}

// Pairs the table's non-null entries, in order, with what the platform
// recorded of running them.
RegistrationTable ReadTable(const QORModuleRecord& record, const std::string& file) {
  RegistrationTable table;
  // `last` points at the final entry, not past it, hence the + 1 here and the <= in the loop: last
  // = first + 4 is a table of 5.
  table.size = static_cast<int>(record.last - record.first) + 1;
  // Counts the run records used so far. It advances only on non-null entries, so it drifts from
  // the table position: in {null, A, null, B, null}, A has index 1 and takes record 0, while B has
  // index 3 and takes record 1.
  std::size_t ran = 0;
  for (const QOROMRegistrationFunction* entry = record.first; entry <= record.last; ++entry) {
    if (!*entry) continue;
    // The bound is tested before the record is indexed. A differing function means that records
    // and entries no longer pair up, and going on would credit bindings to the wrong entry.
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

// The tables of the module objects that the library of `handle` built into
// the report; a library may bring others in with it, whose tables are
// theirs, and go with their files into `loadedWith`.
void ReadTables(void* handle, const std::string& file, ModuleReport& report) {
  for (const QORModuleRecord& record : QORModuleLoader::Modules()) {
    if (!record.first) continue;
    if (InLibrary(handle, record.first)) {
      report.tables.push_back(ReadTable(record, file));
      continue;
    }
    if (report.loadedWith.empty() || report.loadedWith.back().file != record.file)
      report.loadedWith.push_back({record.file, {}});
    report.loadedWith.back().tables.push_back(ReadTable(record, record.file));
  }
}

std::vector<SwitchAnswer> SwitchesOf(void* handle) {
  std::vector<SwitchAnswer> switches;
  for (const char* query : kSwitchQueries) {
    // A query that the module does not export keeps its row with an empty answer, so the list has
    // the same length for every module.
    SwitchAnswer answer{query, std::nullopt};
    if (const Query function = OwnQuery(handle, StaticMemberSymbol(kSwitchClass, query)))
      answer.answer = function();
    switches.push_back(answer);
  }
  return switches;
}

// The loader's words about `loaded`, with the file's name in its place.
std::string NamedAsShown(std::string message, const std::string& loaded,
                         const std::string& shownFile) {
  // The search resumes behind the inserted name. Were it to resume at `at`, a shown name that
  // contains the loaded one, such as "/a/b" for "/a", would be found and replaced again without
  // end.
  for (std::size_t at = message.find(loaded); at != std::string::npos;
       at = message.find(loaded, at + shownFile.size()))
    message.replace(at, loaded.size(), shownFile);
  return message;
}

// What the loader said of each library that the module needs and that it
// refused to load first, by the name that the module needs it under.
using Refusals = std::map<std::string, std::string>;

void* LoadThroughPlatform(const std::string& file, const std::string& shownFile,
                          const Refusals& refused) {
  std::string loaderMessage;
  void* handle = nullptr;
  const std::string toOpen = PathToOpen(file);
  try {
    handle = QORModuleLoader::Load(toOpen, loaderMessage);
  } catch (const std::exception& exception) {
    throw InspectFailure(
        ExitCode::RegistrationFailed,
        shownFile + " raised an exception while loaded and registered: " + exception.what());
  } catch (...) {
    throw InspectFailure(
        ExitCode::RegistrationFailed,
        shownFile + " raised an exception of unknown type while loaded and registered");
  }
  if (handle) return handle;
  // The loader then missed a library that was there but was refused
  // itself, for what that one said.
  for (const auto& [needed, refusal] : refused)
    if (loaderMessage.rfind(needed + ":", 0) == 0) loaderMessage = refusal;
  throw InspectFailure(ExitCode::NotLoadable,
                       "not loadable: " + NamedAsShown(loaderMessage, toOpen, shownFile));
}

// The handed-over file is loaded by its descriptor's name, so the loader
// would take $ORIGIN for the descriptors' folder: the dependencies that the
// module finds through $ORIGIN are loaded first, from the module's own
// folder, where they would be found were the module loaded by its name.
Refusals LoadOriginDependencies(const LibraryDependencies& dependencies, const std::string& file) {
  const std::string origin = fs::path(file).parent_path().string();
  std::vector<std::string> folders;
  for (const std::string& folder : dependencies.searchPaths)
    if (std::string expanded = WithOrigin(folder, origin); expanded != folder)
      folders.push_back(std::move(expanded));
  Refusals refused;
  for (const std::string& needed : dependencies.needed) {
    if (folders.empty() || IsLoaded(needed)) continue;
    for (const std::string& folder : folders) {
      const fs::path candidate = fs::path(folder) / needed;
      std::error_code error;
      std::string refusal;
      if (!fs::is_regular_file(candidate, error)) continue;
      if (LoadDependency(candidate.string(), refusal)) {
        refused.erase(needed);
        break;
      }
      refused.emplace(needed, refusal);
    }
  }
  return refused;
}

}  // namespace

LoadedModule LoadModule(const std::string& file) {
  LoadedModule module;
  module.name = ModuleNameOfFile(file);
  module.file = fs::absolute(file).lexically_normal().string();
  // Exactly the file that the parent checked and handed over, whatever the
  // name `file` has come to denote since.
  try {
    // Of the file, only what the loader reads of it too: its headers and
    // its dynamic section.
    const LibraryDependencies dependencies =
        DependenciesOfFile(ModuleFile::HandedOver(module.file));
    const Refusals refused = LoadOriginDependencies(dependencies, module.file);
    module.handle = LoadThroughPlatform(HandedOverFileToLoad(module.file), module.file, refused);
  } catch (const SystemError& error) {
    throw InspectFailure(ExitCode::NotLoadable, error.what());
  }
  if (!IsHandedOverLibrary(module.handle))
    throw InspectFailure(ExitCode::FileChanged,
                         module.file + ": the library loaded is not the file that was checked");

  module.markerSymbol = kMarkerPrefix + module.name;
  const Query marker = OwnQuery(module.handle, module.markerSymbol);
  // A marker declared without extern "C" is exported under its C++ name,
  // which the platform's tools do not look for.
  const std::string cxxSymbol = FreeFunctionSymbol(module.markerSymbol);
  if (!marker && OwnQuery(module.handle, cxxSymbol))
    throw InspectFailure(ExitCode::NotAModule,
                         module.file + " " + CxxMarkerReason(module.markerSymbol, cxxSymbol));
  if (!marker)
    throw InspectFailure(ExitCode::NotAModule,
                         module.file + " " + NoMarkerReason(module.markerSymbol));
  module.markerAnswer = marker();
  if (module.markerAnswer != 1)
    throw InspectFailure(ExitCode::NotAModule,
                         module.file + " is not a module of this platform: " + module.markerSymbol +
                             " answers " + std::to_string(module.markerAnswer) + ", not 1");
  return module;
}

ModuleReport InspectModule(const std::string& file) {
  using Clock = std::chrono::steady_clock;
  const std::uint64_t residentBefore = ResidentBytesOfThisProcess();
  const Clock::time_point start = Clock::now();
  const LoadedModule module = LoadModule(file);
  const Clock::time_point loaded = Clock::now();
  const std::uint64_t residentAfter = ResidentBytesOfThisProcess();
  ModuleReport report;
  report.load =
      LoadCost{static_cast<std::uint64_t>(
                   std::chrono::duration_cast<std::chrono::microseconds>(loaded - start).count()),
               residentAfter > residentBefore ? residentAfter - residentBefore : 0};
  report.name = module.name;
  report.file = module.file;
  report.markerSymbol = module.markerSymbol;
  report.markerAnswer = module.markerAnswer;
  ReadTables(module.handle, module.file, report);
  report.switches = SwitchesOf(module.handle);
  report.libraries = LoadedLibraryFiles();
  return report;
}

const std::vector<std::string>& SwitchQueries() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const std::vector<std::string> queries(std::begin(kSwitchQueries),
                                                std::end(kSwitchQueries));
  return queries;
}

bool DevelopmentStageInEnvironment() {
  const char* value = QORGetEnv(kDevelopmentStageVariable);
  // The comparison is exact: an unset variable, "true" and "1" all give false.
  return value && std::strcmp(value, "TRUE") == 0;
}

std::optional<std::string> AbnormalEndLogInEnvironment() {
  const char* path = QORGetEnv("QOR_ABEND_LOG");
  if (!DevelopmentStageInEnvironment() || !path || !*path) return std::nullopt;
  return std::string(path);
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
