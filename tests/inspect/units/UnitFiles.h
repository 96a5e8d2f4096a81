#ifndef UnitFiles_h
#define UnitFiles_h

// Files for the unit tests of the tool's layers: folders of their own, the
// build's fixtures, and what the system lets a test make.

#include <filesystem>
#include <string>

// A fresh, empty folder `name` of the test's own, as BuiltFile names it.
std::filesystem::path FreshFolder(const std::string& name);

// A file of the build, as a program of this system opens it and the tool
// names it: absolute (on Windows, Z:\ and backslashes under Wine).
std::string BuiltFile(const std::string& path);

// The library of the fixture module `name` that the build made.
std::string FixtureLibrary(const std::string& name);

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// Makes a FIFO, a socket or a symbolic link at `path`; false where the
// system has none for a test (Windows).
bool MakeFifoAt(const std::filesystem::path& path);
bool MakeSocketAt(const std::filesystem::path& path);
bool MakeLinkAt(const std::filesystem::path& path, const std::filesystem::path& target);

// Why a file's mode cannot refuse a read on this system, or null where it
// can; then DropPrivileges makes a privileged process an ordinary user's
// (nobody's), whom the mode holds to: for a process of a test's own, such
// as a death test's.
const char* UnreadableFilesCannotBeMade();
void DropPrivileges();

#endif
