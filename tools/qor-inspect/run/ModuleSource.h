#ifndef ModuleSource_h
#define ModuleSource_h

// Where a run's modules come from: the folders of the search path. The run
// asks through this interface, so that its rules are tested without a
// folder (tests/inspect/RunTest.cpp); SearchPathSource.h is the real one.

#include "ModuleSearch.h"

#include <optional>
#include <string>
#include <vector>

// A file on the search path named as a module's (lib<name>.so,
// lib<name>.so.<major>), where a lookup of the name finds it.
struct ListedFile {
  std::string name;
  std::string file;  // absolute
  // Why it cannot be a module's file (a directory, a FIFO, a dangling
  // link...): the run skips it with one line. None for a regular file.
  std::optional<std::string> problem;
};

struct SearchPathFiles {
  std::vector<std::string> folders;  // the search path, in order
  std::vector<ListedFile> files;     // by name, one per name
  std::vector<FolderProblem> folderProblems;
};

// What a listed file's own bytes say of it, nothing of it run.
struct FileVerdict {
  enum class Kind {
    Module,      // it exports its module's marker
    NotAModule,  // it exports none
    Unreadable,  // it cannot be read: nobody can tell
  };
  Kind kind;
  std::string why;  // for NotAModule and Unreadable, a line naming the file
};

class ModuleSource {
public:
  virtual ~ModuleSource() = default;

  // Every file of the search path named as a module's, each folder read
  // once, with the folders that could not be read.
  virtual SearchPathFiles Files() const = 0;

  // The file of the module `name`, absolute. Raises InspectFailure
  // (ModuleNotFound) when no folder holds one.
  virtual std::string Find(const std::string& name) const = 0;

  // What the file `listed` says of itself (the listing without --all).
  virtual FileVerdict Verdict(const ListedFile& listed) const = 0;
};

#endif
