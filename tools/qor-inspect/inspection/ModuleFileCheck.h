#ifndef ModuleFileCheck_h
#define ModuleFileCheck_h

#include "ModuleInspection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModuleFile;

// A module's file as it was checked before it is loaded: the open file,
// which the child is handed so that it loads this very file, and the
// content read through it.
struct CheckedModuleFile {
  CheckedModuleFile(std::unique_ptr<ModuleFile> file, std::string image);
  ~CheckedModuleFile();
  CheckedModuleFile(CheckedModuleFile&&) noexcept;
  CheckedModuleFile& operator=(CheckedModuleFile&&) = delete;

  std::unique_ptr<ModuleFile> file;
  std::string image;
};

// Opens and checks the file `path` before it is loaded: reads it, then
// asks the system's image reader for a problem. Raises InspectFailure:
// ModuleNotFound when there is no such file, NotLoadable when it cannot be
// read, is no regular file or has a problem.
CheckedModuleFile CheckModuleFile(const std::string& path);

// Why the checked file of the module `name` is no module of this platform,
// from its own bytes, nothing of it run: NotLoadable for a file of no
// object format that this system's loader takes, NotAModule for one that
// exports no marker (or one of C++ linkage); a line naming the file. Or
// nothing when it exports its marker.
std::optional<ModuleFailure> WhyNoModule(const CheckedModuleFile& checked, const std::string& name);

// What the file `checked` says against `report`, which the module's child
// sent: its marker is its name's, and the file exports it; where the file
// has a section of its own for its registration table ("zukom"), the tables
// fill it. One text each; empty when the two agree.
std::vector<std::string> Contradictions(const ModuleReport& report,
                                        const CheckedModuleFile& checked);

#endif
