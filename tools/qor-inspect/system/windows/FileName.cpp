/*
 * Maps module names to DLL file names and back by adding or removing one suffix. The suffix is
 * matched without regard to case, and a file ranks as a module only when what precedes the suffix
 * is a valid module name.
 */
#include "FileName.h"

#include <filesystem>

namespace fs = std::filesystem;

const char kSearchPathSeparator = ';';
const char kModuleFileHelp[] = "<MODULE>.dll is looked up on the search path";

namespace {

constexpr char kSuffix[] = ".dll";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// File names are compared without regard to case, as the system does.
bool EndsWithSuffix(const std::string& fileName) {
  // The name ".dll" alone is refused, so a match leaves at least one character before the suffix.
  if (fileName.size() <= kSuffixLength) return false;
  for (std::size_t at = 0; at < kSuffixLength; ++at)
    if (Lower(fileName[fileName.size() - kSuffixLength + at]) != kSuffix[at]) return false;
  return true;
}

}  // namespace

bool IsValidModuleName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
         name.find("..") == std::string::npos;
}

// "Foo.DLL" ranks 0, the one rank there is here; "Foo.txt" has none.
std::optional<std::uint64_t> ModuleFileRank(const std::string& fileName) {
  if (!EndsWithSuffix(fileName) ||
      !IsValidModuleName(fileName.substr(0, fileName.size() - kSuffixLength)))
    return std::nullopt;
  return 0;
}

// "Foo" and "FOO" share the key "foo"; bytes outside A to Z stay as they are.
std::string ModuleNameKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = Lower(c);
  return key;
}

std::string ModuleFileNames(const std::string& name) { return name + kSuffix; }

std::string ModuleNameOfFile(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  if (EndsWithSuffix(name)) name.erase(name.size() - kSuffixLength);
  return name;
}
