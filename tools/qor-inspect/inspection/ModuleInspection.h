#ifndef ModuleInspection_h
#define ModuleInspection_h

#include "InspectFailure.h"
#include "Registration.h"
#include "RunSummary.h"
#include "SandboxLevel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one registration entry bound: an identifier and the metaclass that the
// entry gave QORFillDictionary::Register. Texts are copied out of the
// metaclass; a missing one (no metaclass, no framework name) is empty.
struct InterfaceBinding {
  std::string identifier;  // textual form
  std::optional<std::string> name;
  std::optional<std::string> framework;
  std::optional<std::string> parent;  // the parent metaclass's name
  std::optional<int> kind;            // ENUMTypeOfClass value
  bool dictionaryBinds = false;       // Lookup of the identifier gives this metaclass
  // QueryMetaObject of the name gives this metaclass: the metaclass was
  // entered in the dictionary (AddDictionary), so that a lookup by name
  // agrees with one by identifier. False without a metaclass or a name.
  bool dictionaryFindsName = false;
};

// One non-null entry of a registration table, as the platform ran it.
struct TableEntry {
  int index = 0;               // position in the table; the leading end mark is 0
  bool returnsModule = false;  // the entry returned its own module object
  std::vector<InterfaceBinding> bindings;
};

// The table of one module object built by the library.
struct RegistrationTable {
  int size = 0;  // entries, the null end marks included
  std::vector<TableEntry> entries;
};

// The answer of one dimension switch query; empty when the module does not
// offer the query.
struct SwitchAnswer {
  std::string query;
  std::optional<int> answer;
};

// How a module's registration tables differ from those of a report saved
// earlier (--compare). Interfaces are matched by name.
struct BaselineChange {
  enum class Kind {
    Added,    // an interface that the baseline does not have: allowed
    Removed,  // an interface of the baseline that the module no longer registers
    Moved,    // registered in another order than the baseline's
    Changed,  // another identifier, framework, parent or kind
  };
  Kind kind;
  std::string interfaceName;
  std::string detail;  // the whole change, for people
};

struct BaselineComparison {
  std::string baseline;  // the file compared with
  std::vector<BaselineChange> changes;
  // Every change but an addition is incompatible.
  bool Compatible() const;
};

// What a module wrote to its standard streams while it was inspected,
// outside the layout service calls of --demo, which keep their own lines.
struct ModuleOutput {
  std::string standardOutput;
  std::string standardError;
};

// What loading the module cost the child that inspected it, measured
// alike for every module: from the call of the platform's loader until its
// marker has answered (the library and what it needs, its load code, its
// registration).
struct LoadCost {
  std::uint64_t microseconds = 0;
  std::uint64_t residentBytes = 0;  // resident memory added; 0 when none was
};

// The module objects that another library loaded with the module built
// (a library that it needs, which is loaded, and registered, before it),
// and what their tables registered in the same process.
struct CompanionTables {
  std::string file;  // the library's, as the platform's loader names it
  std::vector<RegistrationTable> tables;
};

struct ModuleReport {
  std::string name;  // from the file name
  std::string file;  // absolute path of the file loaded; empty when none was found
  // Why the module could not be inspected; the fields below are then empty.
  std::optional<ModuleFailure> failure;
  ModuleOutput output;
  std::string markerSymbol;
  int markerAnswer = 0;
  std::vector<RegistrationTable> tables;
  // The tables of the other libraries' module objects in the inspection's
  // process, in the order they were built: what --check holds the module's
  // own registrations against, also when it is checked alone.
  std::vector<CompanionTables> loadedWith;
  std::vector<SwitchAnswer> switches;  // every query, in a fixed order
  std::optional<LoadCost> load;        // of an inspected module
  // The files of the libraries that the inspection's process held once the
  // module was loaded (LoadedLibraryFiles): what it needs and the tool's
  // own. A cached report holds while each of them is as it was.
  std::vector<std::string> libraries;
  bool cached = false;  // taken from the result cache, not from a load in this run
  std::optional<BaselineComparison> comparison;  // with --compare
  // What the child that inspected it was held to, as the parent prepared
  // it; nothing when no child ran, or on a system without a sandbox.
  std::optional<SandboxLevel> sandbox;
};

struct InspectionReport {
  std::vector<ModuleReport> modules;  // in command-line order, or by name
  // Whether QORDevelopmentStage holds exactly "TRUE" in this process: the
  // rule that a module applies at its first assertion report. The tool reads
  // it itself; no module exports the state it computes.
  bool developmentStage = false;
  bool checked = false;  // --check: the text shows each module's soundness
  // What the run said on standard error besides the faults: folders of the
  // search path and entries skipped, the result cache.
  std::vector<std::string> warnings;
  std::vector<RunFault> faults;                  // every cause, in the order written
  std::vector<RegistrationConflict> collisions;  // with --check, also among the faults
  std::optional<RunSummary> summary;
};

// A module library that the platform has loaded and registered, its marker
// checked. The library stays loaded for the rest of the process, as in the
// application: the dictionary holds pointers into it.
struct LoadedModule {
  std::string name;  // from the file name
  std::string file;  // absolute path of the file loaded
  std::string markerSymbol;
  int markerAnswer = 0;
  void* handle = nullptr;  // the dynamic loader's
};

// Loads `file` through the platform's module loader, which also runs the
// registration, and checks its marker. Raises InspectFailure:
// NotLoadable, NotAModule or RegistrationFailed. The file has passed
// CheckModuleFile before.
LoadedModule LoadModule(const std::string& file);

// Loads `file` (see LoadModule) and reads its tables and switches.
ModuleReport InspectModule(const std::string& file);

// The switch queries that an inspection asks a module, in their order.
const std::vector<std::string>& SwitchQueries();

// The development-stage rule applied to this process's environment.
bool DevelopmentStageInEnvironment();

// The file that a module writes its abnormal-end log to under this
// process's environment: QOR_ABEND_LOG, when the development stage is on
// and it is set and not empty (else the platform writes to standard error,
// or the module nothing).
std::optional<std::string> AbnormalEndLogInEnvironment();

// Name of an ENUMTypeOfClass value: "interface", "implementation",
// "extension", or "unknown".
const char* KindName(int kind);

#endif
