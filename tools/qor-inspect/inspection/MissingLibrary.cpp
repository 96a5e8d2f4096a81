#include "MissingLibrary.h"

#include "File.h"
#include "Library.h"
#include "ModuleFileBytes.h"
#include "SystemError.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the loader says of a library that it finds no file for, after the
// library's name.
constexpr char kNoFile[] = ": cannot open shared object file";

// More than any real module brings in with it.
constexpr std::size_t kMostLibraries = 512;

// A library of the module's, as the walk found it.
struct Library {
  std::string file;
  std::vector<std::string> needed;
  std::vector<std::string> searchPaths;
  std::size_t neededBy = 0;  // the library that needs it: its index in the walk
  std::string name;          // as that library names it
};

// The file of the library `name` that `library` needs, where the loader
// would look for it: in the folders that `library` names, then in the
// loader's own. The loader looks in LD_LIBRARY_PATH's before a DT_RUNPATH;
// the two lists rarely hold the same names, and the walk only seeks who
// needs a library that the loader named.
std::optional<std::string> FileOfLibrary(const std::string& name, const Library& library,
                                         const std::vector<std::string>& loaderFolders) {
  std::error_code error;
  if (name.find('/') != std::string::npos)
    return fs::is_regular_file(name, error) ? std::optional<std::string>(name) : std::nullopt;
  const std::string origin = fs::path(library.file).parent_path().string();
  std::vector<std::string> folders;
  for (const std::string& folder : library.searchPaths)
    folders.push_back(WithOrigin(folder, origin));
  folders.insert(folders.end(), loaderFolders.begin(), loaderFolders.end());
  for (const std::string& folder : folders) {
    const fs::path candidate = fs::path(folder) / name;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return std::nullopt;
}

// Who needs `missing`: the module (the walk's first library) or the one
// at `needer`, through the libraries in between.
std::string Said(const std::vector<Library>& walk, std::size_t needer, const std::string& missing,
                 const std::string& loaderWords) {
  std::vector<std::size_t> chain;
  for (std::size_t at = needer; at != 0; at = walk[at].neededBy) chain.push_back(at);
  std::reverse(chain.begin(), chain.end());
  std::string text = "not loadable: " + walk.front().file + " needs ";
  for (const std::size_t at : chain)
    text += walk[at].name + (at == needer ? " (" + walk[at].file + ")" : "") + ", which needs ";
  return text + missing + ", which the loader cannot find (" + loaderWords + ")";
}

}  // namespace

std::string WithMissingLibrary(const CheckedModuleFile& checked, const std::string& message) {
  const std::size_t end = message.find(kNoFile);
  if (end == std::string::npos || end == 0) return message;
  const std::size_t space = message.rfind(' ', end - 1);
  const std::size_t start = space == std::string::npos ? 0 : space + 1;
  const std::string missing = message.substr(start, end - start);
  const std::string loaderWords = message.substr(end + 2);
  if (missing.empty()) return message;

  // Breadth first, as the loader loads them: the module's libraries, then
  // theirs.
  std::vector<Library> walk{{checked.file->Path(), checked.needed, checked.searchPaths, 0, ""}};
  std::set<std::string> seen;
  const std::vector<std::string> loaderFolders = LoaderSearchFolders();
  for (std::size_t at = 0; at < walk.size(); ++at) {
    const std::vector<std::string> needed = walk[at].needed;
    if (std::find(needed.begin(), needed.end(), missing) != needed.end())
      return Said(walk, at, missing, loaderWords);
    for (const std::string& name : needed) {
      // A library loaded already brings what it needs with it.
      if (walk.size() >= kMostLibraries || !seen.insert(name).second || IsLoaded(name)) continue;
      const std::optional<std::string> file = FileOfLibrary(name, walk[at], loaderFolders);
      if (!file) continue;
      try {
        LibraryDependencies dependencies = DependenciesOfFile(ModuleFile(*file));
        walk.push_back(
            {*file, std::move(dependencies.needed), std::move(dependencies.searchPaths), at, name});
      } catch (const SystemError&) {
        // Unread, its own needs stay unknown.
      }
    }
  }
  return "not loadable: " + walk.front().file + " needs, through one of the libraries it needs, " +
         missing + ", which the loader cannot find (" + loaderWords + ")";
}
