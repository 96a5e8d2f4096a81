// The search path's rules over folders that a stand-in reads (which file
// is a module's, which entry stands for one that has none, which folders
// are read), then the lookups and their messages over real folders.

#include "FileName.h"
#include "Folder.h"
#include "ModuleSearch.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The module's file under the name that the search looks for.
std::string BrenmodFileName() { return fs::path(FixtureLibrary("Brenmod")).filename().string(); }

#ifndef _WIN32
// The rules, on POSIX's file names: they are the same for Windows' one.

const std::string kRoot = "/";

// What each folder holds, for a stand-in that reads them and notes which
// it was asked for.
using Folders = std::map<std::string, FolderContent>;

struct StandIn {
  const Folders& folders;
  std::vector<std::string>* read;
  FolderContent operator()(const std::string& folder,
                           const std::function<bool(const std::string&)>& wanted) const {
    read->push_back(folder);
    const auto found = folders.find(folder);
    if (found == folders.end()) return FolderContent{"does not exist", {}};
    FolderContent content{found->second.problem, {}};
    for (const FolderEntry& entry : found->second.entries)
      if (wanted(entry.name)) content.entries.push_back(entry);
    return content;
  }
};

// How a listing reads: each module as "name=folder/file" and its problem.
std::vector<std::string> Shown(const SearchPathListing& listing) {
  std::vector<std::string> shown;
  for (const ModuleOnPath& module : listing.modules)
    shown.push_back(module.name + "=" + fs::path(module.file).parent_path().filename().string() +
                    "/" + fs::path(module.file).filename().string() +
                    (module.problem ? " " + *module.problem : ""));
  for (const FolderProblem& problem : listing.folderProblems)
    shown.push_back("folder " + fs::path(problem.folder).filename().string() + " " + problem.cause);
  return shown;
}

FolderEntry Regular(const char* name) { return {name, std::nullopt}; }
FolderEntry Bad(const char* name, const char* problem) { return {name, problem}; }

struct ListingCase {
  const char* what;
  Folders folders;
  std::vector<std::string> path;  // folder names, under kRoot
  std::optional<std::vector<std::string>> names;
  std::vector<std::string> shown;
  std::vector<std::string> read;  // the folders read, in order
};

TEST(ModuleSearchTest, EachModuleIsTheBestFileOfTheFirstFolderThatHoldsOne) {
  const FolderContent unreadable{"cannot be read: Permission denied", {}};
  const ListingCase cases[] = {
      {"lib<name>.so, then the highest major",
       {{kRoot + "a",
         {std::nullopt,
          {Regular("libm.so.1"), Regular("libm.so.3"), Regular("libm.so"), Regular("libn.so.2"),
           Regular("libn.so.10")}}}},
       {"a"},
       std::nullopt,
       {"m=a/libm.so", "n=a/libn.so.10"},
       {"a"}},
      {"the first folder wins over a better file later",
       {{kRoot + "a", {std::nullopt, {Regular("libm.so.1")}}},
        {kRoot + "b", {std::nullopt, {Regular("libm.so"), Regular("libo.so")}}}},
       {"a", "b"},
       std::nullopt,
       {"m=a/libm.so.1", "o=b/libo.so"},
       {"a", "b"}},
      {"a file later wins over an entry that is none before it",
       {{kRoot + "a", {std::nullopt, {Bad("libm.so", "is a directory")}}},
        {kRoot + "b", {std::nullopt, {Regular("libm.so.2")}}}},
       {"a", "b"},
       std::nullopt,
       {"m=b/libm.so.2"},
       {"a", "b"}},
      {"in one folder, any file wins over an entry that is none",
       {{kRoot + "a", {std::nullopt, {Bad("libm.so", "is a FIFO"), Regular("libm.so.1")}}}},
       {"a"},
       std::nullopt,
       {"m=a/libm.so.1"},
       {"a"}},
      {"without a file, the first entry stands for the module, the best of its folder",
       {{kRoot + "a",
         {std::nullopt,
          {Bad("libm.so.1", "is a socket"), Bad("libm.so", "is a dangling symbolic link")}}},
        {kRoot + "b", {std::nullopt, {Bad("libm.so", "is a directory")}}}},
       {"a", "b"},
       std::nullopt,
       {"m=a/libm.so is a dangling symbolic link"},
       {"a", "b"}},
      {"folders that cannot be read are told, in order, and the rest is read",
       {{kRoot + "a", unreadable}, {kRoot + "c", {std::nullopt, {Regular("libm.so")}}}},
       {"a", "b", "c"},
       std::nullopt,
       {"m=c/libm.so", "folder a cannot be read: Permission denied", "folder b does not exist"},
       {"a", "b", "c"}},
      {"named modules only, and no folder after the last is found",
       {{kRoot + "a", {std::nullopt, {Regular("libm.so"), Regular("libo.so")}}},
        {kRoot + "b", {std::nullopt, {Regular("libn.so")}}},
        {kRoot + "c", {std::nullopt, {Regular("libn.so.1")}}}},
       {"a", "b", "c"},
       std::vector<std::string>{"n", "m"},
       {"m=a/libm.so", "n=b/libn.so"},
       {"a", "b"}},
      {"a named module that stands for none is sought to the end",
       {{kRoot + "a", {std::nullopt, {Bad("libm.so", "is a directory")}}},
        {kRoot + "b", {std::nullopt, {}}}},
       {"a", "b"},
       std::vector<std::string>{"m"},
       {"m=a/libm.so is a directory"},
       {"a", "b"}},
      {"names that are no module's file are left out",
       {{kRoot + "a",
         {std::nullopt,
          {Regular("libm.so.1.2"), Regular("m.so"), Regular("libm.a"),
           Bad("README", "is a directory")}}}},
       {"a"},
       std::nullopt,
       {},
       {"a"}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> path, read;
    for (const std::string& folder : c.path) path.push_back(kRoot + folder);
    const SearchPathListing listing = ListSearchPath(path, c.names, StandIn{c.folders, &read});
    EXPECT_EQ(Shown(listing), c.shown);
    std::vector<std::string> expectedRead;
    for (const std::string& folder : c.read) expectedRead.push_back(kRoot + folder);
    EXPECT_EQ(read, expectedRead);
  }
}
#endif

// The real folders: one with a module, a missing one, a file for a folder.
struct Path {
  fs::path root;
  std::vector<std::string> directories;
};

Path ModulePath(const std::string& name) {
  const fs::path root = FreshFolder(name);
  fs::create_directories(root / "modules");
  fs::copy_file(BuiltFile(UNIT_BRENMOD_FILE), root / "modules" / BrenmodFileName());
  fs::create_directory(root / "modules" / fs::path(FixtureLibrary("Folder")).filename());
  WriteBytes(root / "file", "");
  return {root,
          {(root / "missing").string(), (root / "file").string(), (root / "modules").string()}};
}

TEST(ModuleSearchTest, ALookupFindsTheFileOrSaysWhereItLookedAndWhatItFound) {
  const Path path = ModulePath("search");
  const std::string folders = path.directories[0] + " (does not exist), " + path.directories[1] +
                              " (is not a folder), " + path.directories[2];
  const std::vector<ModuleLookup> found =
      FindModules({"Brenmod", "Absent", "Folder", "Brenmod"}, path.directories);
  ASSERT_EQ(found.size(), 4u);
  const std::string brenmod = (path.root / "modules" / BrenmodFileName()).string();
  for (const std::size_t at : {0, 3}) {
    EXPECT_EQ(found[at].name, "Brenmod");
    EXPECT_EQ(found[at].file, brenmod);
    EXPECT_FALSE(found[at].failure);
  }
  ASSERT_TRUE(found[1].failure);
  EXPECT_EQ(found[1].failure->code, ExitCode::ModuleNotFound);
  EXPECT_EQ(found[1].failure->message,
            "module 'Absent' not found: no " + ModuleFileNames("Absent") + " in " + folders);
  ASSERT_TRUE(found[2].failure);
  const std::string folder =
      (path.root / "modules" / fs::path(FixtureLibrary("Folder")).filename()).string();
  EXPECT_EQ(found[2].failure->message, "module 'Folder' not found: " + folder +
                                           " is a directory, and no other " +
                                           ModuleFileNames("Folder") + " is in " + folders);
  // One listing, kept for many lookups, finds the same.
  const SearchPathListing listing = ListSearchPath(path.directories);
  EXPECT_EQ(LookUpModule(listing, "Brenmod", path.directories).file, brenmod);
  EXPECT_EQ(LookUpModule(listing, "Folder", path.directories).failure->message,
            found[2].failure->message);
  EXPECT_EQ(LookUpModule(listing, "Absent", path.directories).failure->message,
            found[1].failure->message);
}

}  // namespace
