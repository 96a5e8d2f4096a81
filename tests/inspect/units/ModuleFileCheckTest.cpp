// The check of a module's file before anything of it is loaded: each
// refusal with its code, what the file is taken for and its reason; what a
// checked file keeps; and the cross-check of a child's report with it.

#include "File.h"
#include "ModuleFileCheck.h"
#include "ModuleSearch.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <elf.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The module's file under the name that the search looks for.
std::string BrenmodFileName() { return fs::path(FixtureLibrary("Brenmod")).filename().string(); }

struct Refused {
  ExitCode code;
  RefusedFileKind kind;
  std::string message;
  std::string reason;
};

std::optional<Refused> RefusalOf(const std::string& path, const std::string& name) {
  try {
    CheckModuleFile(path, name);
  } catch (const ModuleFileRefused& refusal) {
    return Refused{refusal.Code(), refusal.FileKind(), refusal.what(), refusal.Reason()};
  }
  return std::nullopt;
}

#ifndef _WIN32
// A library with its last loadable segment said to be a mebibyte longer
// than the file holds, everything else whole.
struct Damaged {
  std::string bytes;
  int segment;
  std::uint64_t end;  // where the segment now ends
};

Damaged WithSegmentPastTheEnd(std::string bytes) {
  Elf64_Ehdr header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  for (int at = header.e_phnum - 1; at >= 0; --at) {
    Elf64_Phdr segment{};
    const std::size_t offset = header.e_phoff + static_cast<std::size_t>(at) * header.e_phentsize;
    std::memcpy(&segment, bytes.data() + offset, sizeof segment);
    if (segment.p_type != PT_LOAD) continue;
    segment.p_filesz += 1 << 20;
    std::memcpy(bytes.data() + offset, &segment, sizeof segment);
    return {bytes, at, segment.p_offset + segment.p_filesz};
  }
  throw std::runtime_error("no loadable segment");
}

#endif

// A sparse file of `size` bytes that begins with `bytes`.
fs::path SparseFile(const fs::path& path, const std::string& bytes, std::uint64_t size) {
  WriteBytes(path, bytes);
  fs::resize_file(path, size);
  return path;
}

TEST(ModuleFileCheckTest, EachFileThatIsNoLoadableModuleIsRefusedWithItsReason) {
  const fs::path folder = FreshFolder("check");
  const std::string brenmod = ReadBytes(BuiltFile(UNIT_BRENMOD_FILE));
  const fs::path cut = folder / "cut";
  WriteBytes(cut, brenmod.substr(0, 20000));
  const fs::path oversize = SparseFile(folder / "oversize", brenmod, kLargestModuleFile + 1);
  struct Case {
    std::string path;
    std::string name;
    ExitCode code;
    RefusedFileKind kind;
    std::string reason;  // its start
  };
  const std::string sample = FixtureLibrary("InspectSample");
  std::vector<Case> cases = {
      {(folder / "absent").string(), "absent", ExitCode::ModuleNotFound, RefusedFileKind::Unknown,
       "no file " + (folder / "absent").string()},
      {folder.string(), "check", ExitCode::NotLoadable, RefusedFileKind::Unknown,
       "is not a regular file"},
      {oversize.string(), "Brenmod", ExitCode::NotLoadable, RefusedFileKind::Unknown,
       "is 1073741825 bytes long, more than the 1 GiB that a module file may have"},
      {FixtureLibrary("NotALibrary"), "NotALibrary", ExitCode::NotLoadable,
       RefusedFileKind::NotAModule, "is not a 64-bit "},
      // Cut short before its dynamic section, it shows no marker.
      {cut.string(), "Brenmod", ExitCode::NotLoadable, RefusedFileKind::NotAModule,
       "is 20000 bytes long, shorter than its "},
      {FixtureLibrary("NoMarker"), "NoMarker", ExitCode::NotAModule, RefusedFileKind::NotAModule,
       "is not a module of this platform: it exports no function ORVANTEC_VORTA_INTERNAL_NoMarker"},
      {FixtureLibrary("DataMarker"), "DataMarker", ExitCode::NotAModule,
       RefusedFileKind::NotAModule, "is not a module of this platform: it exports no function "},
      {FixtureLibrary("CxxMarker"), "CxxMarker", ExitCode::NotAModule, RefusedFileKind::NotAModule,
       "is not a module of this platform: its marker ORVANTEC_VORTA_INTERNAL_CxxMarker has C++ "
       "linkage (exported as _Z33ORVANTEC_VORTA_INTERNAL_CxxMarkerv); declare it extern \"C\""},
      // A module's file under another module's name.
      {sample, "Brenmod", ExitCode::NotAModule, RefusedFileKind::NotAModule,
       "is not a module of this platform: it exports no function ORVANTEC_VORTA_INTERNAL_Brenmod"},
  };
#ifndef _WIN32
  // A module by its marker, all the same cut short: a module that cannot
  // be loaded.
  const Damaged damaged = WithSegmentPastTheEnd(ReadBytes(sample));
  const fs::path damagedFile = folder / "libInspectSample.so";
  WriteBytes(damagedFile, damaged.bytes);
  cases.push_back(
      {damagedFile.string(), "InspectSample", ExitCode::NotLoadable, RefusedFileKind::Module,
       "is " + std::to_string(damaged.bytes.size()) +
           " bytes long, shorter than its loadable segment " + std::to_string(damaged.segment) +
           ", which ends at byte " + std::to_string(damaged.end)});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<Refused> refused = RefusalOf(c.path, c.name);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, c.code);
    EXPECT_EQ(refused->kind, c.kind);
    EXPECT_EQ(refused->reason.rfind(c.reason, 0), 0u) << refused->reason;
    // The line names the file, then says why; a ModuleNotFound's is the
    // whole reason.
    if (c.code != ExitCode::ModuleNotFound) {
      EXPECT_EQ(refused->message.rfind(c.path + " " + refused->reason, 0), 0u) << refused->message;
    }
  }
  if (MakeFifoAt(folder / "fifo")) {
    const std::optional<Refused> fifo = RefusalOf((folder / "fifo").string(), "fifo");
    ASSERT_TRUE(fifo);
    EXPECT_EQ(fifo->reason, "is not a regular file");
  }
  fs::remove_all(folder);
}

#ifndef _WIN32
TEST(ModuleFileCheckTest, AFileThatCannotBeReadIsOneThatNobodyCanTell) {
  if (const char* why = UnreadableFilesCannotBeMade()) GTEST_SKIP() << why;
  const fs::path file = FreshFolder("check-unread") / "libBrenmod.so";
  fs::copy_file(BuiltFile(UNIT_BRENMOD_FILE), file);
  fs::permissions(file, fs::perms::none);
  EXPECT_EXIT(
      {
        DropPrivileges();
        const std::optional<Refused> refused = RefusalOf(file.string(), "Brenmod");
        const bool right = refused && refused->code == ExitCode::NotLoadable &&
                           refused->kind == RefusedFileKind::Unknown &&
                           refused->reason == "cannot be opened: Permission denied";
        std::fprintf(stderr, "%s\n", refused ? refused->message.c_str() : "checked");
        std::exit(right ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

TEST(ModuleFileCheckTest, ACheckedFileKeepsWhatTheLaterChecksNeedAndIsCheckedUpToTheLimit) {
  const std::string path = BuiltFile(UNIT_BRENMOD_FILE);
  const CheckedModuleFile checked = CheckModuleFile(path, "Brenmod");
  EXPECT_EQ(checked.file->Path(), path);
  EXPECT_EQ(checked.name, "Brenmod");
#ifndef _WIN32
  EXPECT_NE(std::find(checked.needed.begin(), checked.needed.end(), "libc.so.6"),
            checked.needed.end());
  ASSERT_TRUE(checked.tableSectionSize);
  EXPECT_GT(*checked.tableSectionSize, 0u);
#endif
  // A file of the largest size is checked, as any other.
  const fs::path largest = SparseFile(FreshFolder("check-largest") / BrenmodFileName(),
                                      ReadBytes(path), kLargestModuleFile);
  EXPECT_EQ(CheckModuleFile(largest.string(), "Brenmod").file->Size(), kLargestModuleFile);
  fs::remove(largest);
}

TEST(ModuleFileCheckTest, AReportIsContradictedByTheFileWhereTheyDisagree) {
  const CheckedModuleFile checked = CheckModuleFile(BuiltFile(UNIT_BRENMOD_FILE), "Brenmod");
  ModuleReport report;
  report.name = "Brenmod";
  report.markerSymbol = "ORVANTEC_VORTA_INTERNAL_Brenmod";
  const std::uint64_t entries = checked.tableSectionSize.value_or(0) / sizeof(void*);
  report.tables.push_back(RegistrationTable{static_cast<int>(entries), {}});
  EXPECT_TRUE(Contradictions(report, checked).empty());

  ModuleReport otherMarker = report;
  otherMarker.markerSymbol = "ORVANTEC_VORTA_INTERNAL_Other";
  EXPECT_EQ(Contradictions(otherMarker, checked),
            std::vector<std::string>{"its marker is ORVANTEC_VORTA_INTERNAL_Brenmod, not the "
                                     "reported ORVANTEC_VORTA_INTERNAL_Other"});
  ModuleReport otherName = report;
  otherName.name = "Other";
  otherName.markerSymbol = "ORVANTEC_VORTA_INTERNAL_Other";
  EXPECT_EQ(Contradictions(otherName, checked),
            std::vector<std::string>{
                "the file was checked for the marker ORVANTEC_VORTA_INTERNAL_Brenmod"});
  if (checked.tableSectionSize) {
    ModuleReport longer = report;
    longer.tables.front().size += 1;
    EXPECT_EQ(Contradictions(longer, checked),
              std::vector<std::string>{"its section zukom holds " + std::to_string(entries) +
                                       " entries, the tables " + std::to_string(entries + 1)});
  }
}

}  // namespace
