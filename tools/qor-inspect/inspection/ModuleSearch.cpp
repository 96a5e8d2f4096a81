#include "ModuleSearch.h"

#include "File.h"
#include "FileName.h"
#include "InspectFailure.h"
#include "Library.h"
#include "ModuleImage.h"
#include "QOREnvironment.h"
#include "SystemError.h"

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitPathList(const std::string& list) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(kSearchPathSeparator, start);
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
  for (const std::string& directory : directories)
    if (std::optional<std::string> file = FindModuleIn(directory, name)) return *file;
  throw InspectFailure(ExitCode::ModuleNotFound, "module '" + name + "' not found: no " +
                                                     ModuleFileNames(name) + " in " +
                                                     JoinForMessage(directories));
}

std::vector<ModuleOnPath> ModuleFilesOnPath(const std::vector<std::string>& directories) {
  // One listing of each folder, not one of it for every module it may
  // hold under its soname alone: of each name, the file of the first
  // folder that has one, as FindModule would take it.
  std::set<std::string> names;
  std::map<std::string, std::string> found;
  for (const std::string& directory : directories)
    for (auto& [name, file] : ModuleFilesIn(directory)) {
      names.insert(name);
      if (file) found.emplace(name, std::move(*file));
    }
  std::vector<ModuleOnPath> files;
  files.reserve(names.size());
  for (const std::string& name : names) {
    const auto file = found.find(name);
    // A name with no file of its own is FindModule's to report.
    files.push_back(
        {name, fs::absolute(file != found.end() ? file->second : FindModule(name, directories))
                   .lexically_normal()
                   .string()});
  }
  return files;
}

bool ExportsMarker(const std::string& image, const std::string& name) {
  return SystemImageReader().ExportsFunction(image, kMarkerPrefix + name);
}

bool IsModuleFile(const ModuleOnPath& module) {
  try {
    return ExportsMarker(ReadModuleFile(module.file), module.name);
  } catch (const SystemError&) {
    // Unreadable: not listed, as it could not be inspected either.
    return false;
  }
}

std::vector<ModuleOnPath> ModulesOnPath(const std::vector<std::string>& directories) {
  std::vector<ModuleOnPath> modules;
  for (ModuleOnPath& module : ModuleFilesOnPath(directories))
    if (IsModuleFile(module)) modules.push_back(std::move(module));
  return modules;
}
