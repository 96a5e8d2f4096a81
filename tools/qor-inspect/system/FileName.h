#ifndef FileName_h
#define FileName_h

// How this system names a module's library file, and lists directories:
// system/posix/FileName.cpp and system/windows/FileName.cpp hold the two
// rules; the build picks the system's.

#include <map>
#include <optional>
#include <string>

// What separates the directories of a search path: ':', or ';' on Windows.
extern const char kSearchPathSeparator;

// How --help describes the file of a module name, after "a module name: ".
extern const char kModuleFileHelp[];

// True for a name that can only denote a file inside a search directory:
// not empty, no '/' (on Windows neither '\\' nor ':'), no "..".
bool IsValidModuleName(const std::string& name);

// The module's file in `directory`, or nothing: lib<name>.so, as a
// development install has it, or else lib<name>.so.<major>, its SONAME, as
// a runtime install has it (the highest major when there are several); on
// Windows <name>.dll.
std::optional<std::string> FindModuleIn(const std::string& directory, const std::string& name);

// The modules that `directory` names, from one listing of it: each name
// that a file name there is a module's file name for (IsModuleFileName),
// with the file that FindModuleIn would find for it, or nothing when none
// of them is a regular file. Nothing when it cannot be listed.
std::map<std::string, std::optional<std::string>> ModuleFilesIn(const std::string& directory);

// The file names that FindModuleIn looks for, for a message.
std::string ModuleFileNames(const std::string& name);

// True when `fileName` is one that FindModuleIn takes for a library of the
// module `name`.
bool IsModuleFileName(const std::string& fileName, const std::string& name);

// The module's name, from its file name without the "lib" prefix and the
// ".so" suffixes: "/x/libBrenmod.so.1.0.0" gives "Brenmod" (on Windows,
// without the ".dll" suffix).
std::string ModuleNameOfFile(const std::string& path);

#endif
