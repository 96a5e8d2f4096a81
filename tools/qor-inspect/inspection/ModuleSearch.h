#ifndef ModuleSearch_h
#define ModuleSearch_h

#include "InspectFailure.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FolderContent;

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

// A module found on the search path.
struct ModuleOnPath {
  std::string name;
  std::string file;  // absolute; where the search finds the module
  // Why `file` cannot be inspected, in words that follow its name ("is a
  // directory", "is a dangling symbolic link", "cannot be opened:
  // Permission denied"...); nothing for a file that can.
  std::optional<std::string> problem;
};

// A folder of the search path that could not be read.
struct FolderProblem {
  std::string folder;  // as the search path gives it
  std::string cause;   // "does not exist", "is not a folder", "cannot be read: ..."
};

// What the search path holds: its modules in the order of their names
// (ModuleNameKey), and the folders that it could not read, in the order
// of the path.
struct SearchPathListing {
  std::vector<ModuleOnPath> modules;
  std::vector<FolderProblem> folderProblems;
};

// The files on the search path that are named as a module's, one per
// module, each folder read once; none is opened. A module's file is the one
// of the highest rank (ModuleFileRank) among the regular files of the first
// folder that holds any. Where no folder holds a regular file of a module,
// an entry named as its file that is something else (a directory, a FIFO,
// a socket, a dangling link, a loop of links) stands for it, with its
// problem: the first on the path, the highest in rank within its folder.
// With `names`, only the modules of those names, and the folders after
// the one where the last of them is found are not read.
SearchPathListing ListSearchPath(
    const std::vector<std::string>& directories,
    const std::optional<std::vector<std::string>>& names = std::nullopt);

// How the search reads a folder: system/Folder.h's ReadFolder, or a test's
// stand-in, which this form of ListSearchPath takes.
using FolderReader = std::function<FolderContent(
    const std::string& folder, const std::function<bool(const std::string& name)>& wanted)>;
SearchPathListing ListSearchPath(const std::vector<std::string>& directories,
                                 const std::optional<std::vector<std::string>>& names,
                                 const FolderReader& readFolder);

// A module looked up by its name: its file, or why it has none.
struct ModuleLookup {
  std::string name;                      // as asked
  std::string file;                      // absolute; empty when not found
  std::optional<ModuleFailure> failure;  // ModuleNotFound, naming the folders
};

// The module `name` in `listing`, which ListSearchPath made of
// `directories`: as FindModules finds it, for a caller that keeps one
// listing for many lookups.
ModuleLookup LookUpModule(const SearchPathListing& listing, const std::string& name,
                          const std::vector<std::string>& directories);

// Each of `names`, in their order, where ListSearchPath finds it: its file,
// or ModuleNotFound when the path holds none, naming the folders searched
// (with their problems), or the entry that stands for it and its problem.
// The folders are read once for all names.
std::vector<ModuleLookup> FindModules(const std::vector<std::string>& names,
                                      const std::vector<std::string>& directories);

#endif
