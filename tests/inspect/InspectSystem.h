#ifndef InspectSystem_h
#define InspectSystem_h

// How the tool's files are named on the system that the tests run on:
// InspectSystemPosix.cpp and InspectSystemWindows.cpp.

#include <string>

// A path of the build as the tool, given it, writes it back: the path
// itself on POSIX; under Wine, which runs the Windows tests, the Windows
// form of the host's path ("Z:\work\...").
std::string ToolPath(const std::string& buildPath);

// The library of the module `name` in `folder`, as the tool names it:
// lib<name>.so, or <name>.dll.
std::string LibraryFile(const std::string& folder, const std::string& name);

// Makes a FIFO at `path`; false where the system has none (Windows).
// Raises std::runtime_error when it cannot.
bool MakeFifo(const std::string& path);

// How the inspection of a module that aborts ends, as the tool reports it:
// by the signal SIGABRT on POSIX; on Windows abort() ends the process with
// exit status 3, which cannot be told from exit(3).
struct AbortedEnd {
  int exitCode;
  const char* message;  // after "<file>: "
};
extern const AbortedEnd kAbortedEnd;

// The end of the tool's line for a library cut short inside its headers,
// and a part of it for one cut short inside its code.
extern const char kCutInHeaderText[];
extern const char kCutInCodeText[];

// A path as the text report writes it: the backslashes of Windows' paths
// come escaped, as every backslash does.
std::string TextPath(const std::string& path);

// What separates the directories of a search path.
extern const char kPathListSeparator;

#endif
