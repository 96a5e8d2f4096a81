#ifndef FileName_h
#define FileName_h

// How this system names a module's library file: system/posix/FileName.cpp
// and system/windows/FileName.cpp hold the two rules; the build picks the
// system's.

#include <cstdint>
#include <optional>
#include <string>

// What separates the directories of a search path: ':', or ';' on Windows.
extern const char kSearchPathSeparator;

// How --help describes the file of a module name, after "a module name: ".
extern const char kModuleFileHelp[];

// True for a name that can only denote a file inside a search directory:
// not empty, no '/' (on Windows neither '\\' nor ':'), no "..".
bool IsValidModuleName(const std::string& name);

// How the file name `fileName` ranks as a library of its module,
// ModuleNameOfFile(fileName), or nothing when the search does not take it
// for one. Of the files of one module in one folder, the one of the highest
// rank is the module's: lib<name>.so, as a development install has it,
// ranks above lib<name>.so.<major>, its SONAME, as a runtime install has it,
// and a higher major above a lower one. On Windows <name>.dll is the only
// one.
std::optional<std::uint64_t> ModuleFileRank(const std::string& fileName);

// `name` as the system compares the names of files: itself, or on Windows,
// where names that differ only in case name one file, in lower case.
std::string ModuleNameKey(const std::string& name);

// The file names that the search looks for, for a message.
std::string ModuleFileNames(const std::string& name);

// The module's name, from its file name without the "lib" prefix and the
// ".so" suffixes: "/x/libBrenmod.so.1.0.0" gives "Brenmod" (on Windows,
// without the ".dll" suffix).
std::string ModuleNameOfFile(const std::string& path);

#endif
