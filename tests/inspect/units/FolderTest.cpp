// ReadFolder on real folders: what each kind of entry is called, and a
// folder that cannot be read.

#include "Folder.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

const auto kEverything = [](const std::string&) { return true; };

std::map<std::string, std::optional<std::string>> Entries(const FolderContent& content) {
  std::map<std::string, std::optional<std::string>> entries;
  for (const FolderEntry& entry : content.entries) entries[entry.name] = entry.problem;
  return entries;
}

TEST(FolderTest, EachEntryIsToldWhatItIsLinksFollowed) {
  const fs::path folder = FreshFolder("entries");
  WriteBytes(folder / "file", "bytes");
  fs::create_directory(folder / "directory");
  std::map<std::string, std::optional<std::string>> expected = {{"file", std::nullopt},
                                                                {"directory", "is a directory"}};
  if (MakeFifoAt(folder / "fifo")) expected["fifo"] = "is a FIFO";
  if (MakeSocketAt(folder / "socket")) expected["socket"] = "is a socket";
  if (MakeLinkAt(folder / "link", "file")) {
    expected["link"] = std::nullopt;
    MakeLinkAt(folder / "dangling", "nowhere");
    expected["dangling"] = "is a dangling symbolic link";
    MakeLinkAt(folder / "loop", "loop.back");
    MakeLinkAt(folder / "loop.back", "loop");
    expected["loop"] = expected["loop.back"] = "is a loop of symbolic links";
    MakeLinkAt(folder / "to-directory", "directory");
    expected["to-directory"] = "is a symbolic link to a directory";
    MakeLinkAt(folder / "to-fifo", "fifo");
    expected["to-fifo"] = "is a symbolic link to a FIFO";
  }
  const FolderContent content = ReadFolder(folder.string(), kEverything);
  EXPECT_FALSE(content.problem) << *content.problem;
  EXPECT_EQ(Entries(content), expected);
  fs::remove_all(folder);
}

TEST(FolderTest, OnlyTheWantedEntriesAreAskedAbout) {
  const fs::path folder = FreshFolder("wanted");
  for (const char* name : {"libA.so", "libB.so", "readme"}) WriteBytes(folder / name, "");
  std::vector<std::string> asked;
  const FolderContent content = ReadFolder(folder.string(), [&](const std::string& name) {
    asked.push_back(name);
    return name.rfind("lib", 0) == 0;
  });
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"libA.so", "libB.so", "readme"}));  // never . or ..
  EXPECT_EQ(Entries(content), (std::map<std::string, std::optional<std::string>>{
                                  {"libA.so", std::nullopt}, {"libB.so", std::nullopt}}));
}

TEST(FolderTest, AFolderThatCannotBeReadSaysWhy) {
  const fs::path folder = FreshFolder("unread");
  WriteBytes(folder / "file", "");
  const std::pair<fs::path, const char*> cases[] = {
      {folder / "missing", "does not exist"},
      {folder / "missing" / "deeper", "does not exist"},
      {folder / "file", "is not a folder"},
  };
  for (const auto& [path, problem] : cases) {
    SCOPED_TRACE(path.string());
    const FolderContent content = ReadFolder(path.string(), kEverything);
    EXPECT_EQ(content.problem, std::optional<std::string>(problem));
    EXPECT_TRUE(content.entries.empty());
  }
}

TEST(FolderTest, AFolderThatItsModeRefusesCannotBeRead) {
  if (const char* why = UnreadableFilesCannotBeMade()) GTEST_SKIP() << why;
  const fs::path folder = FreshFolder("locked") / "locked";
  fs::create_directory(folder);
  WriteBytes(folder / "file", "");
  fs::permissions(folder, fs::perms::owner_all);
  // In a process of its own, which may leave the privileges that would
  // read it anyway.
  EXPECT_EXIT(
      {
        DropPrivileges();
        const FolderContent content = ReadFolder(folder.string(), kEverything);
        const std::string problem = content.problem.value_or("no problem");
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::exit(problem == "cannot be read: Permission denied" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
