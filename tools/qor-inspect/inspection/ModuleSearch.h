#ifndef ModuleSearch_h
#define ModuleSearch_h

#include <optional>
#include <string>
#include <vector>

// What a module's marker export is named: the prefix, then the module's name.
inline constexpr char kMarkerPrefix[] = "ORVANTEC_VORTA_INTERNAL_";

// Environment variable that gives the search path when no option does.
inline constexpr char kModulePathVariable[] = "QOR_MODULE_PATH";

// The directories searched for module names, in order: those of `option`
// when given, else those of QOR_MODULE_PATH when set and not empty, else the
// folder that the platform library was loaded from (the build's library
// folder, or the installed one). Lists are separated by kSearchPathSeparator
// (':', or ';' on Windows); empty items are skipped rather than read as the
// current directory.
std::vector<std::string> ModuleSearchPath(const std::optional<std::string>& option);

// The module's file in the first directory that holds one, as FindModuleIn
// looks for it. Raises InspectFailure (ModuleNotFound), naming the
// directories, when none does.
std::string FindModule(const std::string& name, const std::vector<std::string>& directories);

// A module found on the search path.
struct ModuleOnPath {
  std::string name;
  std::string file;  // as FindModule finds it
};

// The files on the search path that are named as a module's, by name, each
// where FindModule finds it; none is read.
std::vector<ModuleOnPath> ModuleFilesOnPath(const std::vector<std::string>& directories);

// Whether the file of `module` exports its marker function, as the file
// says; false when it cannot be read. ExportsMarker asks the same of a
// file's content, `image`.
bool IsModuleFile(const ModuleOnPath& module);
bool ExportsMarker(const std::string& image, const std::string& name);

// The modules that the search path holds, by name, each where FindModule
// finds it: the libraries named as FindModule looks for them that export
// their marker function, as their files say; none is loaded.
std::vector<ModuleOnPath> ModulesOnPath(const std::vector<std::string>& directories);

#endif
