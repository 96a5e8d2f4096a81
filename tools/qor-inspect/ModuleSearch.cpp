#include "ModuleSearch.h"

#include "InspectFailure.h"
#include "ModuleLibrary.h"
#include "QOREnvironment.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitPathList(const std::string& list) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) directories.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

std::string JoinForMessage(const std::vector<std::string>& directories) {
  std::string text;
  for (const std::string& directory : directories) {
    if (!text.empty()) text += ", ";
    text += directory;
  }
  return text.empty() ? std::string("no directory") : text;
}

}  // namespace

bool IsValidModuleName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::vector<std::string> ModuleSearchPath(const std::optional<std::string>& option) {
  if (option) return SplitPathList(*option);
  if (const char* variable = QORGetEnv(kModulePathVariable)) {
    std::vector<std::string> directories = SplitPathList(variable);
    if (!directories.empty()) return directories;
  }
  const std::string platformDirectory = PlatformLibraryDirectory();
  if (platformDirectory.empty()) return {};
  return {platformDirectory};
}

std::string FindModule(const std::string& name, const std::vector<std::string>& directories) {
  const std::string fileName = "lib" + name + ".so";
  for (const std::string& directory : directories) {
    const fs::path candidate = fs::path(directory) / fileName;
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  throw InspectFailure(ExitCode::ModuleNotFound, "module '" + name + "' not found: no " + fileName +
                                                     " in " + JoinForMessage(directories));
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
