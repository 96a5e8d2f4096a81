#ifndef ModuleFileCheck_h
#define ModuleFileCheck_h

#include "InspectFailure.h"
#include "ModuleInspection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModuleFile;

// The largest module file that is checked: a larger one is refused from
// its size alone, before any of it is read. Far above any real library,
// and well below the resident memory that an inspection may use by default
// (4 GiB), against which the pages that the loader maps of it count.
inline constexpr std::uint64_t kLargestModuleFile = std::uint64_t{1} << 30;  // 1 GiB

// A module's file as it was checked before it is loaded: the open file,
// which the child is handed so that it loads this very file, and what the
// check read of it, so that nothing needs to read it again.
struct CheckedModuleFile {
  CheckedModuleFile(std::unique_ptr<ModuleFile> file, std::string name);
  ~CheckedModuleFile();
  CheckedModuleFile(CheckedModuleFile&&) noexcept;
  CheckedModuleFile& operator=(CheckedModuleFile&&) = delete;

  std::unique_ptr<ModuleFile> file;
  std::string name;  // the module's, whose marker the file exports
  // The size of the section that holds its registration table alone,
  // where the file has one.
  std::optional<std::uint64_t> tableSectionSize;
  // The libraries it needs, and the folders it names for them, as written.
  std::vector<std::string> needed;
  std::vector<std::string> searchPaths;
};

// What a file that the check refused is, as far as the check could tell,
// for the runs that take every file named as a module's (--all, the list
// of modules) and report only modules.
enum class RefusedFileKind {
  NotAModule,  // no library of this machine, or one that exports no marker
  Module,      // one that exports its marker, but that the loader must not be given
  Unknown,     // it could not be read, or is too large to be checked
};

// Why CheckModuleFile refused a file.
class ModuleFileRefused : public InspectFailure {
public:
  ModuleFileRefused(ExitCode code, RefusedFileKind kind, const std::string& message,
                    std::string reason)
      : InspectFailure(code, message), kind_(kind), reason_(std::move(reason)) {}
  RefusedFileKind FileKind() const { return kind_; }
  // The reason alone, in words that follow the file's name, for a list
  // that names the file itself: "is not a 64-bit ELF file for x86-64: it
  // has no ELF header".
  const std::string& Reason() const { return reason_; }

private:
  RefusedFileKind kind_;
  std::string reason_;
};

// Opens the file `path` of a module, to be checked: it must be a regular
// file. Raises ModuleFileRefused: ModuleNotFound when there is no such
// file; NotLoadable when it cannot be read or is no regular file.
std::unique_ptr<ModuleFile> OpenModuleFile(const std::string& path);

// Checks the open `file` of the module `name`, as CheckModuleFile does.
CheckedModuleFile CheckModuleFile(std::unique_ptr<ModuleFile> file, const std::string& name);

// Opens and checks the file `path` of the module `name` before anything of
// it is loaded or run, from the file alone: it must be a regular file of at
// most kLargestModuleFile bytes, a library of this machine in which the
// system's image reader finds no problem, that exports the function
// kMarkerPrefix + name. Of the file it reads only its headers and the
// tables that those checks and the later ones use, never the whole, so
// that a check costs the same time and memory whatever the file's size.
// Raises ModuleFileRefused: ModuleNotFound when there is no such file;
// NotLoadable when it cannot be read, is no regular file, is too large, no
// library of this machine or has a problem; NotAModule when it exports no
// marker.
CheckedModuleFile CheckModuleFile(const std::string& path, const std::string& name);

// Why a library is no module of this platform, in words that follow its
// name: it exports no function `marker`, or only a function of that name
// with C++ linkage, exported under `cxxSymbol`.
std::string NoMarkerReason(const std::string& marker);
std::string CxxMarkerReason(const std::string& marker, const std::string& cxxSymbol);

// What the file `checked` says against `report`, which the module's child
// sent: its marker is its name's, and the file exports it; where the file
// has a section of its own for its registration table ("zukom"), the tables
// fill it. One text each; empty when the two agree.
std::vector<std::string> Contradictions(const ModuleReport& report,
                                        const CheckedModuleFile& checked);

#endif
