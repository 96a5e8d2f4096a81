#ifndef Folder_h
#define Folder_h

// Reading a folder of the search path: system/posix/Folder.cpp and
// system/windows/Folder.cpp hold the two implementations; the build picks
// the system's.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// An entry of a folder, as a search for library files sees it.
struct FolderEntry {
  std::string name;  // the file name alone
  // Why it cannot be a library's file, in words that follow its name: "is
  // a directory", "is a FIFO", "is a dangling symbolic link", "is a loop of
  // symbolic links", "cannot be read: Permission denied"... Nothing for a
  // regular file, or a symbolic link to one.
  std::optional<std::string> problem;
};

// What one read of a folder gave.
struct FolderContent {
  // Why the folder could not be read, in words that follow its name: "does
  // not exist", "is not a folder", "cannot be read: Permission denied".
  // The entries are then those read before it failed, if any.
  std::optional<std::string> problem;
  std::vector<FolderEntry> entries;  // in the order the system lists them
};

// Reads `folder` once, and tells of each entry whose name `wanted` accepts
// what it is, symbolic links followed; the others are left out unasked.
// Nothing is opened but the folder, so that no FIFO can block the read.
// Raises nothing for what the folder holds or lacks.
FolderContent ReadFolder(const std::string& folder,
                         const std::function<bool(const std::string& name)>& wanted);

#endif
