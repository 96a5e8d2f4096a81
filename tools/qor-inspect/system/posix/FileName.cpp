#include "FileName.h"

#include <filesystem>

namespace fs = std::filesystem;

const char kSearchPathSeparator = ':';
const char kModuleFileHelp[] =
    "lib<MODULE>.so, or else lib<MODULE>.so.<major>,\n"
    "                      is looked up on the search path";

namespace {

// Above every major, which has at most nine digits.
constexpr std::uint64_t kDevelopmentRank = 1'000'000'000;

// The major of `fileName` when it is lib<name>.so.<major>.
std::optional<std::uint64_t> SonameMajor(const std::string& fileName, const std::string& name) {
  const std::string prefix = "lib" + name + ".so.";
  if (fileName.compare(0, prefix.size(), prefix) != 0 || fileName.size() == prefix.size())
    return std::nullopt;
  const std::string major = fileName.substr(prefix.size());
  if (major.find_first_not_of("0123456789") != std::string::npos || major.size() > 9)
    return std::nullopt;
  return std::stoull(major);
}

}  // namespace

bool IsValidModuleName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::optional<std::uint64_t> ModuleFileRank(const std::string& fileName) {
  const std::string name = ModuleNameOfFile(fileName);
  if (!IsValidModuleName(name)) return std::nullopt;
  if (fileName == "lib" + name + ".so") return kDevelopmentRank;
  return SonameMajor(fileName, name);
}

std::string ModuleNameKey(const std::string& name) { return name; }

std::string ModuleFileNames(const std::string& name) {
  return "lib" + name + ".so or lib" + name + ".so.<major>";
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
