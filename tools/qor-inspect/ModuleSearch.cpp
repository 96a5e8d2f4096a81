#include "ModuleSearch.h"

#include "InspectFailure.h"
#include "QOREnvironment.h"

#include <dlfcn.h>
#include <link.h>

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

// Asks the dynamic loader where it found the platform library that this
// program runs on; taking the address of a platform symbol instead could
// name this program, through a copy relocation or a PLT slot.
std::string PlatformLibraryDirectory() {
  void* platform = dlopen(QOR_PLATFORM_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (!platform) return std::string();
  link_map* map = nullptr;
  std::string directory;
  if (dlinfo(platform, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
    directory = fs::path(map->l_name).parent_path().lexically_normal().string();
  dlclose(platform);
  return directory;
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

std::string PathToOpen(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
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
