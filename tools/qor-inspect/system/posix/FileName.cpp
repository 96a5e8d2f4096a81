#include "FileName.h"

#include <filesystem>

namespace fs = std::filesystem;

const char kSearchPathSeparator = ':';
const char kModuleFileHelp[] =
    "lib<MODULE>.so, or else lib<MODULE>.so.<major>,\n"
    "                      is looked up on the search path";

namespace {

// The major of `fileName` when it is lib<name>.so.<major>.
std::optional<unsigned long> SonameMajor(const std::string& fileName, const std::string& name) {
  const std::string prefix = "lib" + name + ".so.";
  if (fileName.compare(0, prefix.size(), prefix) != 0 || fileName.size() == prefix.size())
    return std::nullopt;
  const std::string major = fileName.substr(prefix.size());
  if (major.find_first_not_of("0123456789") != std::string::npos || major.size() > 9)
    return std::nullopt;
  return std::stoul(major);
}

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

bool IsValidModuleName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::optional<std::string> FindModuleIn(const std::string& directory, const std::string& name) {
  const fs::path development = fs::path(directory) / ("lib" + name + ".so");
  if (IsRegularFile(development)) return development.string();
  std::optional<std::pair<unsigned long, fs::path>> best;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::optional<unsigned long> major = SonameMajor(it->path().filename().string(), name);
    if (major && IsRegularFile(it->path()) && (!best || *major > best->first))
      best = std::make_pair(*major, it->path());
  }
  if (best) return best->second.string();
  return std::nullopt;
}

std::map<std::string, std::optional<std::string>> ModuleFilesIn(const std::string& directory) {
  std::map<std::string, std::optional<std::string>> files;
  // Of each name, its development file, or else its soname of the highest
  // major.
  std::map<std::string, unsigned long> majors;
  constexpr unsigned long kDevelopment = ~0UL;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string fileName = it->path().filename().string();
    const std::string name = ModuleNameOfFile(fileName);
    if (!IsValidModuleName(name)) continue;
    const std::optional<unsigned long> major =
        fileName == "lib" + name + ".so" ? kDevelopment : SonameMajor(fileName, name);
    if (!major) continue;
    std::optional<std::string>& file = files[name];
    std::error_code notRegular;
    if (!it->is_regular_file(notRegular)) continue;
    const auto best = majors.find(name);
    if (best != majors.end() && best->second >= *major) continue;
    majors[name] = *major;
    file = it->path().string();
  }
  return files;
}

std::string ModuleFileNames(const std::string& name) {
  return "lib" + name + ".so or lib" + name + ".so.<major>";
}

bool IsModuleFileName(const std::string& fileName, const std::string& name) {
  return fileName == "lib" + name + ".so" || SonameMajor(fileName, name).has_value();
}

std::string ModuleNameOfFile(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
  for (std::size_t at = name.find(".so"); at != std::string::npos; at = name.find(".so", at + 1)) {
    if (at + 3 == name.size() || name[at + 3] == '.') {
      name.erase(at);
      break;
    }
  }
  return name;
}
