#include "FileName.h"

#include <algorithm>

const char kSearchPathSeparator = ':';
const char kModuleFileHelp[] =
    "lib<MODULE>.so, or else lib<MODULE>.so.<major>,\n"
    "                      is looked up on the search path";

namespace {

// Above every major, which has at most nine digits.
constexpr std::uint64_t kDevelopmentRank = 1'000'000'000;

// Whether `fileName` is "lib" + `name` + `suffix`, followed by `rest` more
// characters; compared in place, as the search asks it of every entry.
bool IsLibraryName(const std::string& fileName, const std::string& name, const char* suffix,
                   std::size_t suffixLength, std::size_t rest) {
  return fileName.size() == 3 + name.size() + suffixLength + rest &&
         fileName.compare(0, 3, "lib") == 0 && fileName.compare(3, name.size(), name) == 0 &&
         fileName.compare(3 + name.size(), suffixLength, suffix) == 0;
}

// The major of `fileName` when it is lib<name>.so.<major>.
std::optional<std::uint64_t> SonameMajor(const std::string& fileName, const std::string& name) {
  const std::size_t digits = fileName.size() - std::min(fileName.size(), 3 + name.size() + 4);
  if (digits == 0 || digits > 9 || !IsLibraryName(fileName, name, ".so.", 4, digits))
    return std::nullopt;
  std::uint64_t major = 0;
  for (std::size_t at = fileName.size() - digits; at < fileName.size(); ++at) {
    if (fileName[at] < '0' || fileName[at] > '9') return std::nullopt;
    major = major * 10 + static_cast<std::uint64_t>(fileName[at] - '0');
  }
  return major;
}

}  // namespace

bool IsValidModuleName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::optional<std::uint64_t> ModuleFileRank(const std::string& fileName) {
  const std::string name = ModuleNameOfFile(fileName);
  if (!IsValidModuleName(name)) return std::nullopt;
  if (IsLibraryName(fileName, name, ".so", 3, 0)) return kDevelopmentRank;
  return SonameMajor(fileName, name);
}

std::string ModuleNameKey(const std::string& name) { return name; }

std::string ModuleFileNames(const std::string& name) {
  return "lib" + name + ".so or lib" + name + ".so.<major>";
}

std::string ModuleNameOfFile(const std::string& path) {
  // The file name, after the last '/', as std::filesystem takes it.
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
  for (std::size_t at = name.find(".so"); at != std::string::npos; at = name.find(".so", at + 1)) {
    if (at + 3 == name.size() || name[at + 3] == '.') {
      name.erase(at);
      break;
    }
  }
  return name;
}
