#include "ModuleFileCheck.h"

#include "File.h"
#include "InspectFailure.h"
#include "Library.h"
#include "ModuleImage.h"
#include "ModuleSearch.h"
#include "SystemError.h"

namespace {

// The section that a module's registration table lies in alone, where the
// module keeps it so, with its entries a pointer each.
constexpr char kTableSection[] = "zukom";

}  // namespace

CheckedModuleFile::CheckedModuleFile(std::unique_ptr<ModuleFile> openFile, std::string content)
    : file(std::move(openFile)), image(std::move(content)) {}
CheckedModuleFile::~CheckedModuleFile() = default;
CheckedModuleFile::CheckedModuleFile(CheckedModuleFile&&) noexcept = default;

CheckedModuleFile CheckModuleFile(const std::string& path) {
  std::unique_ptr<ModuleFile> file;
  std::string image;
  try {
    file = std::make_unique<ModuleFile>(path);
    image = file->Read();
  } catch (const SystemError& error) {
    throw InspectFailure(error.Cause() == SystemError::Kind::NotFound ? ExitCode::ModuleNotFound
                                                                      : ExitCode::NotLoadable,
                         error.what());
  }
  if (const std::optional<std::string> problem = SystemImageReader().Problem(image))
    throw InspectFailure(ExitCode::NotLoadable, path + " " + *problem + "; not loaded");
  return CheckedModuleFile(std::move(file), std::move(image));
}

std::optional<ModuleFailure> WhyNoModule(const CheckedModuleFile& checked,
                                         const std::string& name) {
  const std::string marker = kMarkerPrefix + name;
  const std::string& file = checked.file->Path();
  if (SystemImageReader().ExportsFunction(checked.image, marker)) return std::nullopt;
  const std::string_view image(checked.image);
  if (image.substr(0, 4) !=
          "\x7f"
          "ELF" &&
      image.substr(0, 2) != "MZ")
    return ModuleFailure{ExitCode::NotLoadable,
                         "not loadable: " + file +
                             " is no library of this machine: of no object format that the "
                             "loader takes"};
  // A marker declared without extern "C" is exported under its C++ name,
  // which the platform's tools do not look for.
  const std::string cxxName = FreeFunctionSymbol(marker);
  if (SystemImageReader().ExportsFunction(checked.image, cxxName))
    return ModuleFailure{ExitCode::NotAModule,
                         file + " is not a module of this platform: its marker " + marker +
                             " has C++ linkage (exported as " + cxxName +
                             "); declare it extern \"C\""};
  return ModuleFailure{
      ExitCode::NotAModule,
      file + " is not a module of this platform: it exports no function " + marker};
}

std::vector<std::string> Contradictions(const ModuleReport& report,
                                        const CheckedModuleFile& checked) {
  std::vector<std::string> found;
  const std::string marker = kMarkerPrefix + report.name;
  if (report.markerSymbol != marker)
    found.push_back("its marker is " + marker + ", not the reported " + report.markerSymbol);
  else if (!SystemImageReader().ExportsFunction(checked.image, marker))
    found.push_back("the file exports no function " + marker);
  if (const std::optional<std::uint64_t> section =
          SystemImageReader().SectionSize(checked.image, kTableSection)) {
    std::uint64_t entries = 0;
    for (const RegistrationTable& table : report.tables)
      entries += static_cast<std::uint64_t>(table.size);
    if (entries * sizeof(void*) != *section)
      found.push_back("its section " + std::string(kTableSection) + " holds " +
                      std::to_string(*section / sizeof(void*)) + " entries, the tables " +
                      std::to_string(entries));
  }
  return found;
}
