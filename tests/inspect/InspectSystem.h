#ifndef InspectSystem_h
#define InspectSystem_h

// How the tool's files are named on the system that the tests run on:
// InspectSystemPosix.cpp and InspectSystemWindows.cpp.

#include "ChildProcess.h"

#include <optional>
#include <string>
#include <vector>

// A path of the build as the tool, given it, writes it back: the path
// itself on POSIX; under Wine, which runs the Windows tests, the Windows
// form of the host's path ("Z:\work\...").
std::string ToolPath(const std::string& buildPath);

// The file name of the module `name`'s library: lib<name>.so, or
// <name>.dll.
std::string LibraryName(const std::string& name);

// The library of the module `name` in `folder`, as the tool names it:
// lib<name>.so, or <name>.dll.
std::string LibraryFile(const std::string& folder, const std::string& name);

// Makes a FIFO at `path`; false where the system has none (Windows).
// Raises std::runtime_error when it cannot.
bool MakeFifo(const std::string& path);

// Makes a socket, or a symbolic link to `target`, at `path`; false where
// a test cannot (Windows has no sockets in its file system, and a link
// takes a privilege there). Raise std::runtime_error when they cannot.
bool MakeSocket(const std::string& path);
bool MakeSymbolicLink(const std::string& path, const std::string& target);

// Takes every permission from the file `path`, so that an ordinary user
// cannot read it; false where the system has no such modes (Windows).
bool MakeUnreadable(const std::string& path);

// What runs a program as an ordinary user, whom a file's mode holds to,
// before the program's own arguments: nothing for a process that is one
// already; for a privileged one, setpriv to the user nobody. Null where
// the system cannot (Windows, no setpriv, or a build that nobody may not
// reach, as one under root's home).
const std::vector<std::string>* OrdinaryUserCommand();

// The bytes of the module file `bytes` changed to say they are built for
// another machine, and the end of the tool's line for such a file, after
// its name.
struct ForeignFile {
  std::string bytes;
  std::string reason;
};
ForeignFile ForAnotherMachine(std::string bytes);
ForeignFile ForThirtyTwoBits(std::string bytes);

// How the inspection of a module that aborts ends, as the tool reports it:
// by the signal SIGABRT on POSIX; on Windows abort() ends the process with
// exit status 3, which cannot be told from exit(3).
struct AbortedEnd {
  int exitCode;
  const char* message;  // after "<file>: "
};
extern const AbortedEnd kAbortedEnd;

// How the tool names the end of a module that writes through a null
// pointer: the signal, or the exception, after "killed by ".
extern const char kCrashedText[];

// The end of the tool's line for a library cut short inside its headers,
// and a part of it for one cut short inside its code.
extern const char kCutInHeaderText[];
extern const char kCutInCodeText[];

// A path as the text report writes it: the backslashes of Windows' paths
// come escaped, as every backslash does.
std::string TextPath(const std::string& path);

// Why a case of the POSIX system cannot arise on this one, or null where
// it can: file names that hold control characters or quotes, libraries
// found by their SONAME, a device that refuses every write (/dev/full).
extern const char* const kNoSuchFileNames;
extern const char* const kNoSonames;
// Why a module cannot find a library it needs in its own folder, or null
// where it can ($ORIGIN).
extern const char* const kNoOwnFolderDependencies;
extern const char* const kNoFullDevice;
// Why the loader's refusal of a module that needs a missing library cannot
// name the library, or null where it can.
extern const char* const kNoMissingLibraryNames;

// The end of the tool's line for a file that is not a library, after the
// file's name.
extern const char kNotALibraryText[];

// Runs `argv` with its standard output a pipe whose reader has gone, as a
// pipe into `head` is once it has read enough; its standard error kept.
// Null where the system has no such pipe for a test (Windows): then
// `reason` says why.
std::optional<ChildResult> RunIntoAClosedPipe(const std::vector<std::string>& argv,
                                              const char*& reason);

// Runs `argv` with `folder` as its current folder.
ChildResult RunInFolder(const std::string& folder, const std::vector<std::string>& argv,
                        const EnvironmentChanges& changes);

// What separates the directories of a search path.
extern const char kPathListSeparator;

// The directories `folders` as one search path.
std::string PathList(const std::vector<std::string>& folders);

// The files of the module `name` that the tool looks for, as its message
// names them: "lib<name>.so or lib<name>.so.<major>", or "<name>.dll".
std::string SearchedFiles(const std::string& name);

// Whether a process of that pid is still there (on POSIX, zombies apart),
// and the pid of this one, which is.
bool ProcessAlive(long pid);
long ThisProcess();

#endif
