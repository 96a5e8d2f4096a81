/*
 * Turns a list of folders into at most one file per module, and names into those files or into a
 * message that says why there is none. ModuleSearchPath picks the folders, ListSearchPath reads
 * them in order into a map by ModuleNameKey, and LookUpModule finds a name in the resulting
 * listing by binary search, which rests on that key order. FindModules joins the last two. A
 * folder with a problem does not stop the search: the problem is kept for the message of a name
 * not found.
 */
#include "ModuleSearch.h"

#include "FileName.h"
#include "Folder.h"
#include "Library.h"
#include "QOREnvironment.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// With ':' as the separator, "a::b" gives "a" and "b": the second search starts on the second ':',
// finds an item of no length and drops it.
std::vector<std::string> SplitPathList(const std::string& list) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(kSearchPathSeparator, start);
    // The last item has no separator after it. Its end is the list's size, so start becomes size +
    // 1 and the loop ends.
    if (end == std::string::npos) end = list.size();
    if (end > start) directories.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

// The folders searched, each with its problem where it has one.
std::string FoldersForMessage(const std::vector<std::string>& directories,
                              const std::vector<FolderProblem>& problems) {
  std::map<std::string, std::string> causes;
  // For a folder listed twice, emplace keeps the first cause.
  for (const FolderProblem& problem : problems) causes.emplace(problem.folder, problem.cause);
  std::string text;
  for (const std::string& directory : directories) {
    if (!text.empty()) text += ", ";
    text += directory;
    if (const auto cause = causes.find(directory); cause != causes.end())
      text += " (" + cause->second + ")";
  }
  return text.empty() ? std::string("no directory") : text;
}

// The start of the absolute name of a file of `folder`: the file name
// follows. Made once a folder, rather than once a file.
std::string FilesOf(const std::string& folder) {
  // Joining "" leaves a separator at the end, so an entry's name can be appended as plain text.
  // The normal form is made from the text alone, without following links: "lib/../mods" below /opt
  // becomes "/opt/mods/".
  return (fs::absolute(folder) / "").lexically_normal().string();
}

// What the folders read so far hold of one module.
struct Candidates {
  std::optional<ModuleOnPath> file;  // its regular file, from the first folder with one
  std::uint64_t fileRank = 0;
  // Index in the search path: rank decides only between files of the same folder.
  std::size_t fileFolder = 0;
  std::optional<ModuleOnPath> standIn;  // else the first entry with a problem
  std::uint64_t standInRank = 0;
  std::size_t standInFolder = 0;
};

}  // namespace

// A given option is final, even when it splits into no folder at all; a variable that does so
// falls through to the platform library's folder.
std::vector<std::string> ModuleSearchPath(const std::optional<std::string>& option) {
  if (option) return SplitPathList(*option);
  if (const char* variable = QORGetEnv(kModulePathVariable)) {
    std::vector<std::string> directories = SplitPathList(variable);
    if (!directories.empty()) return directories;
  }
  const std::string platformDirectory = PlatformLibraryDirectory();
  // An unknown platform folder gives an empty path, not a path with one empty name in it.
  if (platformDirectory.empty()) return {};
  return {platformDirectory};
}

SearchPathListing ListSearchPath(const std::vector<std::string>& directories,
                                 const std::optional<std::vector<std::string>>& names) {
  return ListSearchPath(directories, names, ReadFolder);
}

SearchPathListing ListSearchPath(const std::vector<std::string>& directories,
                                 const std::optional<std::vector<std::string>>& names,
                                 const FolderReader& readFolder) {
  std::set<std::string> wanted;
  if (names)
    for (const std::string& name : *names) wanted.insert(ModuleNameKey(name));
  // Counts distinct keys, so a name asked twice is awaited once. An empty list of names leaves
  // this at zero, and no folder is read.
  std::size_t unfound = wanted.size();
  const auto isWanted = [&](const std::string& fileName) {
    return ModuleFileRank(fileName) &&
           (!names || wanted.count(ModuleNameKey(ModuleNameOfFile(fileName))) != 0);
  };
  SearchPathListing listing;
  std::map<std::string, Candidates> modules;  // by ModuleNameKey
  for (std::size_t folder = 0; folder < directories.size() && (!names || unfound > 0); ++folder) {
    const FolderContent content = readFolder(directories[folder], isWanted);
    if (content.problem) listing.folderProblems.push_back({directories[folder], *content.problem});
    const std::string files =
        content.entries.empty() ? std::string() : FilesOf(directories[folder]);
    for (const FolderEntry& entry : content.entries) {
      const std::optional<std::uint64_t> rank = ModuleFileRank(entry.name);
      if (!rank) continue;
      std::string name = ModuleNameOfFile(entry.name);
      const auto [at, added] = modules.try_emplace(ModuleNameKey(name));
      Candidates& candidates = at->second;
      // A file from an earlier folder settles the module: neither a higher rank nor a problem
      // entry further on changes it.
      if (candidates.file && candidates.fileFolder < folder) continue;
      if (!entry.problem) {
        // Counted at a module's first file only, so a second one in the same folder does not lower
        // the count again. The test of wanted keeps this unsigned count from wrapping if the
        // reader returns a module not asked for.
        if (!candidates.file && names && wanted.count(at->first)) --unfound;
        // Ranks 3 and then 7 in one folder leave the file of rank 7; on equal ranks the first one
        // read stays.
        if (!candidates.file || *rank > candidates.fileRank) {
          candidates.file = ModuleOnPath{std::move(name), files + entry.name, {}};
          candidates.fileRank = *rank;
          candidates.fileFolder = folder;
        }
      } else if (!candidates.standIn ||
                 (candidates.standInFolder == folder && *rank > candidates.standInRank)) {
        candidates.standIn = ModuleOnPath{std::move(name), files + entry.name, entry.problem};
        candidates.standInRank = *rank;
        candidates.standInFolder = folder;
      }
    }
  }
  listing.modules.reserve(modules.size());
  for (auto& [key, candidates] : modules)
    listing.modules.push_back(std::move(candidates.file ? *candidates.file : *candidates.standIn));
  return listing;
}

ModuleLookup LookUpModule(const SearchPathListing& listing, const std::string& name,
                          const std::vector<std::string>& directories) {
  // The listing is in the order of the names' keys.
  const std::string key = ModuleNameKey(name);
  const auto at = std::lower_bound(listing.modules.begin(), listing.modules.end(), key,
                                   [](const ModuleOnPath& module, const std::string& wanted) {
                                     return ModuleNameKey(module.name) < wanted;
                                   });
  // lower_bound gives the first key not less than the wanted one, which may be another module's,
  // so equality is tested as well.
  const ModuleOnPath* module =
      at != listing.modules.end() && ModuleNameKey(at->name) == key ? &*at : nullptr;
  ModuleLookup lookup{name, "", std::nullopt};
  if (module && !module->problem) {
    lookup.file = module->file;
    return lookup;
  }
  std::string message = "module '" + name + "' not found: ";
  if (module)
    message += module->file + " " + *module->problem + ", and no other ";
  else
    message += "no ";
  message += ModuleFileNames(name);
  message += module ? " is in " : " in ";
  // Problems are matched to folders by their text, so `directories` must be the list that the
  // listing was made of.
  message += FoldersForMessage(directories, listing.folderProblems);
  lookup.failure = ModuleFailure{ExitCode::ModuleNotFound, std::move(message)};
  return lookup;
}

std::vector<ModuleLookup> FindModules(const std::vector<std::string>& names,
                                      const std::vector<std::string>& directories) {
  const SearchPathListing listing = ListSearchPath(directories, names);
  std::vector<ModuleLookup> lookups;
  lookups.reserve(names.size());
  for (const std::string& name : names) lookups.push_back(LookUpModule(listing, name, directories));
  return lookups;
}
