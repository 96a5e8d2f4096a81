/*
 * Vets a module's file from its bytes before the loader sees it, and later holds the child's
 * report against what was read. A path is opened first, then its size, image, marker and
 * dependencies are examined in that order, and the first failure ends the check with a
 * ModuleFileRefused. What passes is gathered in a CheckedModuleFile, which keeps the file open and
 * carries the table section's size on to Contradictions. That last step throws nothing and returns
 * its findings as texts.
 */
#include "ModuleFileCheck.h"

#include "File.h"
#include "Library.h"
#include "ModuleFileBytes.h"
#include "ModuleImage.h"
#include "ModuleSearch.h"
#include "SystemError.h"

namespace {

// The section that a module's registration table lies in alone, where the
// module keeps it so, with its entries a pointer each.
constexpr char kTableSection[] = "zukom";

constexpr char kNotAModule[] = "is not a module of this platform: ";

// Whole gibibytes only, as the shift drops the remainder: 1 << 30 bytes gives "1 GiB".
std::string Gibibytes(std::uint64_t bytes) { return std::to_string(bytes >> 30) + " GiB"; }

// The ending, such as "; not loaded", goes into the full message only; the reason kept for lists
// has neither it nor the path.
ModuleFileRefused Refusal(ExitCode code, RefusedFileKind kind, const std::string& path,
                          const std::string& reason, const char* ending = "") {
  return ModuleFileRefused(code, kind, path + " " + reason + ending, reason);
}

}  // namespace

CheckedModuleFile::CheckedModuleFile(std::unique_ptr<ModuleFile> openFile, std::string module)
    : file(std::move(openFile)), name(std::move(module)) {}
// Defined here, where File.h makes ModuleFile complete: the header only declares that class, and
// the unique_ptr needs its full type to delete it.
CheckedModuleFile::~CheckedModuleFile() = default;
CheckedModuleFile::CheckedModuleFile(CheckedModuleFile&&) noexcept = default;

std::string NoMarkerReason(const std::string& marker) {
  return kNotAModule + std::string("it exports no function ") + marker;
}

std::string CxxMarkerReason(const std::string& marker, const std::string& cxxSymbol) {
  return kNotAModule + std::string("its marker ") + marker + " has C++ linkage (exported as " +
         cxxSymbol + "); declare it extern \"C\"";
}

std::unique_ptr<ModuleFile> OpenModuleFile(const std::string& path) {
  try {
    return std::make_unique<ModuleFile>(path);
  } catch (const SystemError& error) {
    const bool absent = error.Cause() == SystemError::Kind::NotFound;
    throw ModuleFileRefused(absent ? ExitCode::ModuleNotFound : ExitCode::NotLoadable,
                            RefusedFileKind::Unknown, error.what(), error.Reason());
  }
}

CheckedModuleFile CheckModuleFile(const std::string& path, const std::string& name) {
  return CheckModuleFile(OpenModuleFile(path), name);
}

CheckedModuleFile CheckModuleFile(std::unique_ptr<ModuleFile> file, const std::string& name) {
  // Copied before `file` is moved into `checked`, because the refusals further down still name the
  // path.
  const std::string path = file->Path();
  if (file->Size() > kLargestModuleFile)
    throw Refusal(ExitCode::NotLoadable, RefusedFileKind::Unknown, path,
                  "is " + std::to_string(file->Size()) + " bytes long, more than the " +
                      Gibibytes(kLargestModuleFile) + " that a module file may have",
                  "; not read");
  CheckedModuleFile checked(std::move(file), name);
  const std::string marker = kMarkerPrefix + name;
  const ModuleImageReader& reader = SystemImageReader();
  try {
    const ModuleFileBytes direct(*checked.file);
    const BlockCachedBytes bytes(direct);
    const std::optional<std::string> problem = reader.Problem(bytes);
    // Asked before `problem` is acted on, so that the refusal of a faulty image can still tell a
    // module, which exports the marker, from some other file.
    const bool exportsMarker = reader.ExportsFunction(bytes, marker);
    if (problem)
      throw Refusal(ExitCode::NotLoadable,
                    exportsMarker ? RefusedFileKind::Module : RefusedFileKind::NotAModule, path,
                    *problem, "; not loaded");
    if (!exportsMarker) {
      // A marker declared without extern "C" is exported under its C++
      // name, which the platform's tools do not look for.
      const std::string cxxSymbol = FreeFunctionSymbol(marker);
      throw Refusal(ExitCode::NotAModule, RefusedFileKind::NotAModule, path,
                    reader.ExportsFunction(bytes, cxxSymbol) ? CxxMarkerReason(marker, cxxSymbol)
                                                             : NoMarkerReason(marker));
    }
    checked.tableSectionSize = reader.SectionSize(bytes, kTableSection);
    LibraryDependencies dependencies = reader.Dependencies(bytes);
    checked.needed = std::move(dependencies.needed);
    checked.searchPaths = std::move(dependencies.searchPaths);
  } catch (const SystemError& error) {
    throw ModuleFileRefused(ExitCode::NotLoadable, RefusedFileKind::Unknown, error.what(),
                            error.Reason());
  }
  return checked;
}

std::vector<std::string> Contradictions(const ModuleReport& report,
                                        const CheckedModuleFile& checked) {
  std::vector<std::string> found;
  const std::string marker = kMarkerPrefix + report.name;
  // The names are compared only once the marker fits the report's own name, so at most one of
  // these two texts is given.
  if (report.markerSymbol != marker)
    found.push_back("its marker is " + marker + ", not the reported " + report.markerSymbol);
  else if (report.name != checked.name)
    found.push_back("the file was checked for the marker " + std::string(kMarkerPrefix) +
                    checked.name);
  if (const std::optional<std::uint64_t> section = checked.tableSectionSize) {
    std::uint64_t entries = 0;
    for (const RegistrationTable& table : report.tables)
      entries += static_cast<std::uint64_t>(table.size);
    // Compared in bytes, null end marks included, since each table's size counts them: tables of 3
    // and 2 entries need a section of 40 bytes where a pointer has 8. A file without the section
    // skips this test.
    if (entries * sizeof(void*) != *section)
      found.push_back("its section " + std::string(kTableSection) + " holds " +
                      std::to_string(*section / sizeof(void*)) + " entries, the tables " +
                      std::to_string(entries));
  }
  return found;
}
