/*
 * Turns module names into library files and file names back into module names. The search path
 * comes from the option, the environment or the platform's own folder, and a lookup walks it in
 * order, so an earlier directory wins even when a later one holds a higher version. Listing
 * collects the candidate names first and then resolves them through that same lookup, so a listed
 * file is the one that a request by name would find.
 */
#include "ModuleSearch.h"

#include "InspectFailure.h"
#include "ModuleImage.h"
#include "ModuleLibrary.h"
#include "QOREnvironment.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitPathList(const std::string& list) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  // The bound includes size(), where the last item may end; "a::b" yields a and b, as the empty
  // item between the colons has end equal to start.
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
  // A given option is final, even when it names no directory, whereas a variable holding just ":"
  // falls through to the platform's folder.
  if (option) return SplitPathList(*option);
  if (const char* variable = QORGetEnv(kModulePathVariable)) {
    std::vector<std::string> directories = SplitPathList(variable);
    if (!directories.empty()) return directories;
  }
  const std::string platformDirectory = PlatformLibraryDirectory();
  if (platformDirectory.empty()) return {};
  return {platformDirectory};
}

namespace {

// The major of `fileName` when it is lib<name>.so.<major>.
std::optional<unsigned long> SonameMajor(const std::string& fileName, const std::string& name) {
  const std::string prefix = "lib" + name + ".so.";
  if (fileName.compare(0, prefix.size(), prefix) != 0 || fileName.size() == prefix.size())
    return std::nullopt;
  const std::string major = fileName.substr(prefix.size());
  // Digits alone pass, so libBrenmod.so.1.0.0 has no major here, and the limit of nine digits
  // keeps std::stoul in range even where unsigned long has 32 bits.
  if (major.find_first_not_of("0123456789") != std::string::npos || major.size() > 9)
    return std::nullopt;
  return std::stoul(major);
}

bool IsRegularFile(const fs::path& path) {
  // The overload with an error code answers false for a missing or unreadable path instead of
  // throwing.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::optional<std::string> FindIn(const std::string& directory, const std::string& name) {
  const fs::path development = fs::path(directory) / ("lib" + name + ".so");
  // The unversioned name wins over numbered ones in the same directory, whatever their major.
  if (IsRegularFile(development)) return development.string();
  std::optional<std::pair<unsigned long, fs::path>> best;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::optional<unsigned long> major = SonameMajor(it->path().filename().string(), name);
    // Majors compare as numbers, so .so.10 beats .so.9, which a comparison of text would reverse.
    if (major && IsRegularFile(it->path()) && (!best || *major > best->first))
      best = std::make_pair(*major, it->path());
  }
  if (best) return best->second.string();
  return std::nullopt;
}

}  // namespace

std::string FindModule(const std::string& name, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories)
    if (std::optional<std::string> file = FindIn(directory, name)) return *file;
  throw InspectFailure(ExitCode::ModuleNotFound, "module '" + name + "' not found: no lib" + name +
                                                     ".so or lib" + name + ".so.<major> in " +
                                                     JoinForMessage(directories));
}

std::vector<ModuleOnPath> ModulesOnPath(const std::vector<std::string>& directories) {
  // The set drops a name met in several directories or versions and puts the result in
  // alphabetical order.
  std::set<std::string> names;
  for (const std::string& directory : directories) {
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
      const std::string fileName = it->path().filename().string();
      const std::string name = ModuleNameOfFile(fileName);
      // Rebuilding the file name from the module name keeps out files that the lookup would not
      // take, such as libBrenmod.so.1.0.0, whose name also comes out as Brenmod.
      if (fileName.compare(0, 3, "lib") == 0 && !name.empty() && IsValidModuleName(name) &&
          (fileName == "lib" + name + ".so" || SonameMajor(fileName, name)))
        names.insert(name);
    }
  }
  std::vector<ModuleOnPath> modules;
  for (const std::string& name : names) {
    const std::string file = FindModule(name, directories);
    try {
      if (ExportsFunction(ReadModuleFile(file), kMarkerPrefix + name))
        modules.push_back({name, fs::absolute(file).lexically_normal().string()});
    } catch (const InspectFailure&) {
      // Unreadable: not listed, as it could not be inspected either.
    }
  }
  return modules;
}

std::string ModuleNameOfFile(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
  for (std::size_t at = name.find(".so"); at != std::string::npos; at = name.find(".so", at + 1)) {
    // The suffix counts when it ends the name or a dot follows: liba.sofa.so.1 passes over the
    // first ".so" and gives a.sofa.
    if (at + 3 == name.size() || name[at + 3] == '.') {
      name.erase(at);
      break;
    }
  }
  return name;
}
