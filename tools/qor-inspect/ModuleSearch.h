#ifndef ModuleSearch_h
#define ModuleSearch_h

#include <optional>
#include <string>
#include <vector>

// Environment variable that gives the search path when no option does.
inline constexpr char kModulePathVariable[] = "QOR_MODULE_PATH";

// True for a name that can only denote a file inside a search directory:
// not empty, no '/', no "..".
bool IsValidModuleName(const std::string& name);

// The directories searched for module names, in order: those of `option`
// when given, else those of QOR_MODULE_PATH when set and not empty, else the
// folder that the platform library was loaded from (the build's library
// folder, or the installed one). Lists are separated by ':'; empty items are
// skipped rather than read as the current directory.
std::vector<std::string> ModuleSearchPath(const std::optional<std::string>& option);

// The file lib<name>.so in the first directory that holds it. Raises
// InspectFailure (ModuleNotFound), naming the directories, when none does.
std::string FindModule(const std::string& name, const std::vector<std::string>& directories);

// The module's name, from its file name without the "lib" prefix and the
// ".so" suffixes: "/x/libBrenmod.so.1.0.0" gives "Brenmod".
std::string ModuleNameOfFile(const std::string& path);

#endif
