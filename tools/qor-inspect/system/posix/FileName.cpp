#include "FileName.h"

#include <algorithm>
#include <string_view>

const char kSearchPathSeparator = ':';
const char kModuleFileHelp[] =
    "lib<MODULE>.so, or else lib<MODULE>.so.<major>,\n"
    "                      is looked up on the search path";

namespace {

// Above every major, which has at most nine digits.
constexpr std::uint64_t kDevelopmentRank = 1'000'000'000;

// Whether `fileName` is "lib" + `name` + `suffix`, followed by `rest` more
// characters; compared in place, as the search asks it of every entry.
bool IsLibraryName(std::string_view fileName, std::string_view name, std::string_view suffix,
                   std::size_t rest) {
  return fileName.size() == 3 + name.size() + suffix.size() + rest &&
         fileName.substr(0, 3) == "lib" && fileName.substr(3, name.size()) == name &&
         fileName.substr(3 + name.size(), suffix.size()) == suffix;
}

// The major of `fileName` when it is lib<name>.so.<major>.
std::optional<std::uint64_t> SonameMajor(std::string_view fileName, std::string_view name) {
  const std::size_t digits = fileName.size() - std::min(fileName.size(), 3 + name.size() + 4);
  if (digits == 0 || digits > 9 || !IsLibraryName(fileName, name, ".so.", digits))
    return std::nullopt;
  std::uint64_t major = 0;
  for (std::size_t at = fileName.size() - digits; at < fileName.size(); ++at) {
    if (fileName[at] < '0' || fileName[at] > '9') return std::nullopt;
    major = major * 10 + static_cast<std::uint64_t>(fileName[at] - '0');
  }
  return major;
}

bool IsValidName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// ModuleNameOfFile, in place: the search asks it of every entry.
std::string_view NameOfFile(std::string_view path) {
  // The file name, after the last '/', as std::filesystem takes it.
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.substr(0, 3) == "lib") name.remove_prefix(3);
  for (std::size_t at = name.find(".so"); at != std::string_view::npos;
       at = name.find(".so", at + 1)) {
    if (at + 3 == name.size() || name[at + 3] == '.') return name.substr(0, at);
  }
  return name;
}

}  // namespace

bool IsValidModuleName(const std::string& name) { return IsValidName(name); }

std::optional<std::uint64_t> ModuleFileRank(const std::string& fileName) {
  const std::string_view name = NameOfFile(fileName);
  if (!IsValidName(name)) return std::nullopt;
  if (IsLibraryName(fileName, name, ".so", 0)) return kDevelopmentRank;
  return SonameMajor(fileName, name);
}

std::string ModuleNameKey(const std::string& name) { return name; }

std::string ModuleFileNames(const std::string& name) {
  return "lib" + name + ".so or lib" + name + ".so.<major>";
}

std::string ModuleNameOfFile(const std::string& path) { return std::string(NameOfFile(path)); }
