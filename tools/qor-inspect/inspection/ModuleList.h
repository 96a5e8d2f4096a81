#ifndef ModuleList_h
#define ModuleList_h

// What the tool reports when no module is named: the modules of the search
// path, none of them loaded.

#include <cstddef>
#include <string>
#include <vector>

struct ListedModule {
  std::string name;
  std::string file;
};

struct ModuleList {
  std::vector<std::string> searchPath;
  std::vector<ListedModule> modules;  // by name
  std::vector<std::string> warnings;  // what standard error names: folders, entries skipped
  std::size_t skipped = 0;            // entries named as a module's that are no module's file
  std::size_t unreadable = 0;         // files that could not be read
  std::size_t foldersNotRead = 0;
};

#endif
