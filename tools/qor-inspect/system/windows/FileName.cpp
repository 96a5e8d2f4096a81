#include "FileName.h"

#include <filesystem>

namespace fs = std::filesystem;

const char kSearchPathSeparator = ';';
const char kModuleFileHelp[] = "<MODULE>.dll is looked up on the search path";

namespace {

constexpr char kSuffix[] = ".dll";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;

// File names are compared without regard to case, as the system does.
bool EndsWithSuffix(const std::string& fileName) {
  if (fileName.size() <= kSuffixLength) return false;
  for (std::size_t at = 0; at < kSuffixLength; ++at) {
    const char c = fileName[fileName.size() - kSuffixLength + at];
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kSuffix[at]) return false;
  }
  return true;
}

}  // namespace

bool IsValidModuleName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::optional<std::string> FindModuleIn(const std::string& directory, const std::string& name) {
  const fs::path file = fs::path(directory) / (name + kSuffix);
  std::error_code error;
  if (fs::is_regular_file(file, error)) return file.string();
  return std::nullopt;
}

std::map<std::string, std::optional<std::string>> ModuleFilesIn(const std::string& directory) {
  std::map<std::string, std::optional<std::string>> files;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string fileName = it->path().filename().string();
    const std::string name = ModuleNameOfFile(fileName);
    if (!IsValidModuleName(name) || !IsModuleFileName(fileName, name)) continue;
    std::optional<std::string>& file = files[name];
    std::error_code notRegular;
    if (it->is_regular_file(notRegular)) file = (fs::path(directory) / (name + kSuffix)).string();
  }
  return files;
}

std::string ModuleFileNames(const std::string& name) { return name + kSuffix; }

bool IsModuleFileName(const std::string& fileName, const std::string& name) {
  return EndsWithSuffix(fileName) && fileName.size() == name.size() + kSuffixLength;
}

std::string ModuleNameOfFile(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  if (EndsWithSuffix(name)) name.erase(name.size() - kSuffixLength);
  return name;
}
