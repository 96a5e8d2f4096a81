#ifndef ModuleFileName_h
#define ModuleFileName_h

// How this system names a module's library file, and lists directories:
// ModuleFileNamePosix.cpp and ModuleFileNameWindows.cpp hold the two rules.

#include <optional>
#include <string>

// What separates the directories of a search path.
extern const char kSearchPathSeparator;

// How --help describes the file of a module name, after "a module name: ".
extern const char kModuleFileHelp[];

// The module's file in `directory`, as FindModule describes it, or nothing.
std::optional<std::string> FindModuleIn(const std::string& directory, const std::string& name);

// The file names that FindModuleIn looks for, for a message.
std::string ModuleFileNames(const std::string& name);

// True when `fileName` is one that FindModuleIn takes for a library of the
// module `name`.
bool IsModuleFileName(const std::string& fileName, const std::string& name);

#endif
