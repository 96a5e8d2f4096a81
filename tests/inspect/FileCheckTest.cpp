// qor-inspect decides from a module's file alone, before anything of it
// runs: an entry of the search path that cannot be a module's file is
// named with its cause while the rest is reported; a library that is no
// module, is built for another machine or is too large is refused by the
// tool itself, however it is named, and none of its code runs.

#include "InspectRun.h"
#include "InspectSystem.h"
#include "InterfaceTable.h"
#include "OperatingSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = ToolPath(FIXTURE_MODULE_DIR);

std::string Fixture(const std::string& name) { return LibraryFile(kFixtures, name); }

// A fresh folder of the test's own.
std::string Scratch(const std::string& name) {
  // Each system's own: Wine cannot remove the FIFOs that a POSIX run may
  // have left in a folder of the same name.
#ifdef _WIN32
  const fs::path folder = fs::path(testing::TempDir()) / ("inspect-file-check-windows-" + name);
#else
  const fs::path folder = fs::path(testing::TempDir()) / ("inspect-file-check-" + name);
#endif
  fs::remove_all(folder);
  fs::create_directories(folder);
  return ToolPath(folder.string());
}

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Whether a line of `text` names `file` and says `cause`.
bool NamesWithCause(const std::string& text, const std::string& file, const std::string& cause) {
  for (const std::string& line : Lines(text))
    if (line.find(file) != std::string::npos && line.find(cause) != std::string::npos) return true;
  return false;
}

TEST(InspectFileCheckTest, AnEntryThatCannotBeAModuleIsNamedAndEveryModuleIsStillReported) {
  const std::string folder = Scratch("awkward");
  const std::string brenmod = LibraryFile(folder, "Brenmod");
  fs::copy_file(kBrenmodFile, brenmod);
  // Each named as a module's file, with what the tool must say of it.
  std::vector<std::pair<std::string, std::string>> awkward;
  const auto entry = [&](const std::string& name, const std::string& cause) {
    awkward.emplace_back(LibraryFile(folder, name), cause);
    return awkward.back().first;
  };
  fs::create_directory(entry("dirmod", "is a directory"));
  if (!MakeFifo(entry("fifomod", "is a FIFO"))) awkward.pop_back();
  if (!MakeSocket(entry("socketmod", "is a socket"))) awkward.pop_back();
  if (!MakeSymbolicLink(entry("danglingmod", "is a dangling symbolic link"), "nowhere"))
    awkward.pop_back();
  // lib<name>.so and lib<name>.so.1 lead to each other.
  const std::string loop = LibraryFile(folder, "loopmod");
  if (MakeSymbolicLink(entry("loopmod", "is a loop of symbolic links"), loop + ".1"))
    MakeSymbolicLink(loop + ".1", loop);
  else
    awkward.pop_back();
  // A file that the tool cannot read, where it can be run as a user whom
  // the file's mode holds to.
  const std::vector<std::string>* ordinaryUser = OrdinaryUserCommand();
  const std::string unreadable = entry("unreadablemod", "cannot be opened: Permission denied");
  fs::copy_file(Fixture("NoMarker"), unreadable);
  if (!ordinaryUser || !MakeUnreadable(unreadable)) awkward.pop_back();
  const std::vector<std::string> asUser = ordinaryUser ? *ordinaryUser : std::vector<std::string>();

  struct Run {
    const char* what;
    std::vector<std::string> arguments;
    std::string reported;  // a part of what the report shows of Brenmod
  };
  const Run runs[] = {
      {"--all", {"--all"}, "ORVANTEC_VORTA_INTERNAL_Brenmod answers 1"},
      {"the list", {}, "    Brenmod  " + TextPath(brenmod)},
      {"--find", {"--find", "QORI2DLAxisAccess"}, TextPath(brenmod)},
      {"--check --all", {"--check", "--all"}, "check: sound"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    std::vector<std::string> arguments = {"--module-path", folder};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    const ChildResult result = InspectThrough(asUser, arguments);
    EXPECT_NE(result.exitCode, 3) << result.err;  // never "not found" for the run
    EXPECT_NE(result.out.find(run.reported), std::string::npos) << result.out;
    for (const auto& [file, cause] : awkward)
      EXPECT_TRUE(NamesWithCause(result.err, file, cause)) << file << "\n" << result.err;
  }
  // Named, the module has no file but the entry, which says why.
  const ChildResult named = Inspect({"--module-path", folder, "dirmod", "Brenmod"});
  EXPECT_EQ(named.exitCode, 3);
  EXPECT_TRUE(NamesWithCause(named.err, LibraryFile(folder, "dirmod"), "is a directory"))
      << named.err;
  EXPECT_NE(named.out.find("ORVANTEC_VORTA_INTERNAL_Brenmod answers 1"), std::string::npos);
  fs::remove_all(folder);
}

TEST(InspectFileCheckTest, ALibraryThatIsNoModuleRunsNoCodeHoweverItIsNamed) {
  const std::string folder = Scratch("runs-no-code");
  const std::string library = LibraryFile(folder, "WritesAtLoad");
  fs::copy_file(Fixture("WritesAtLoad"), library);
  const std::string witness = (fs::path(folder) / "witness").string();
  // The witness is the one file that a sandboxed inspection may write, the
  // abnormal-end log of the development stage, which the tool makes.
  const EnvironmentChanges writable = {{"LOAD_WITNESS_FILE", witness},
                                       {"BAD_MODULE_LOAD_LOG", witness},
                                       {"QOR_ABEND_LOG", witness},
                                       {"QORDevelopmentStage", "TRUE"}};
  const auto written = [&witness] { return ReadBytes(witness); };
  // The instruments: loaded, the library writes its line; and a module that
  // the tool loads writes its own there.
  SetEnvironmentValue("LOAD_WITNESS_FILE", witness);
  std::string error;
  void* loaded = OpenLibrary(library, error);
  RemoveEnvironmentValue("LOAD_WITNESS_FILE");
  ASSERT_NE(loaded, nullptr) << error;
  CloseLibrary(loaded);
  ASSERT_EQ(written(), "loaded\n");
  fs::remove(witness);
  ASSERT_EQ(Inspect({"--file", Fixture("Talkative")}, writable).exitCode, 0);
  ASSERT_NE(written(), "");

  const std::string refusal = library +
                              " is not a module of this platform: it exports no function "
                              "ORVANTEC_VORTA_INTERNAL_WritesAtLoad";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<int> exitCode;  // where this layer decides it
  };
  const Case cases[] = {
      {"--file", {"--file", library}, 5},
      {"by name", {"--module-path", folder, "WritesAtLoad"}, 5},
      {"--demo", {"--demo", "--file", library}, 5},
      {"--all", {"--all", "--module-path", folder}, std::nullopt},
      {"the list", {"--module-path", folder}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(witness);
    const ChildResult result = Inspect(c.arguments, writable);
    EXPECT_EQ(written(), "");
    if (c.exitCode) {
      EXPECT_EQ(result.exitCode, *c.exitCode) << result.err;
    }
    if (c.exitCode == 5) {
      EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
    }
  }
}

// ELF's own ways of exporting a function, taken as the loader's lookup of
// the plain name takes them: a marker under a version that is not the
// default is none (and nothing of the file runs), one that the loader
// chooses at load (an IFUNC) is one.
TEST(InspectFileCheckTest, AMarkerIsWhatALookupOfItsPlainNameFinds) {
  if (kNoSonames) GTEST_SKIP() << "no ELF symbol versions or IFUNCs on this system";
  const std::string folder = Scratch("marker-forms");
  const std::string witness = (fs::path(folder) / "witness").string();
  const EnvironmentChanges writable = {
      {"LOAD_WITNESS_FILE", witness}, {"QOR_ABEND_LOG", witness}, {"QORDevelopmentStage", "TRUE"}};
  const ChildResult hidden = Inspect({"--file", Fixture("WritesAtLoadHidden")}, writable);
  EXPECT_EQ(hidden.exitCode, 5) << hidden.err;
  EXPECT_NE(hidden.err.find("exports no function ORVANTEC_VORTA_INTERNAL_WritesAtLoadHidden"),
            std::string::npos)
      << hidden.err;
  EXPECT_EQ(ReadBytes(witness), "");

  const JsonValue chosen = InspectJson({"--file", Fixture("ChosenMarker")});
  const JsonValue& module = chosen.at("modules").at(0);
  EXPECT_TRUE(module.at("failure").is_null()) << module.dump();
  EXPECT_EQ(module.at("marker").at("answer"), 1);
  const JsonValue list = InspectJson({"--module-path", kFixtures});
  std::vector<std::string> listed;
  for (const JsonValue& entry : list.at("modules"))
    listed.push_back(entry.at("name").get<std::string>());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "ChosenMarker"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "WritesAtLoadHidden"), listed.end());
}

TEST(InspectFileCheckTest, AFileForAnotherMachineIsRefusedByTheToolItself) {
  const std::string brenmod = ReadBytes(kBrenmodFile);
  for (const ForeignFile& foreign : {ForAnotherMachine(brenmod), ForThirtyTwoBits(brenmod)}) {
    SCOPED_TRACE(foreign.reason);
    const std::string folder = Scratch("foreign");
    const std::string file = LibraryFile(folder, "Brenmod");
    WriteBytes(file, foreign.bytes);
    // The tool's words, not a loader's, the same for a file and a name.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--file", file},
          std::vector<std::string>{"--module-path", folder, "Brenmod"}}) {
      const ChildResult result = Inspect(arguments);
      EXPECT_EQ(result.exitCode, 4);
      EXPECT_EQ(result.err, "qor-inspect: " + file + " " + foreign.reason + "\n");
    }
  }
}

// A sparse file: its size is all the check may look at.
TEST(InspectFileCheckTest, AFileAboveTheLimitIsRefusedFromItsSizeAndOneAtItIsInspected) {
  constexpr std::uintmax_t kLimit = std::uintmax_t{1} << 30;
  const std::string over = LibraryFile(Scratch("over-limit"), "Brenmod");
  const std::string at = LibraryFile(Scratch("at-limit"), "Brenmod");
  for (const std::string& file : {over, at}) fs::copy_file(kBrenmodFile, file);
  fs::resize_file(over, kLimit + 1);
  fs::resize_file(at, kLimit);

  const ChildResult refused = Inspect({"--file", over});
  EXPECT_EQ(refused.exitCode, 4);
  EXPECT_EQ(refused.err, "qor-inspect: " + over +
                             " is 1073741825 bytes long, more than the 1 GiB that a module file "
                             "may have; not read\n");
  const JsonValue inspected = InspectJson({"--file", at});
  const JsonValue& module = inspected.at("modules").at(0);
  EXPECT_TRUE(module.at("failure").is_null());
  EXPECT_EQ(module.at("tables").at(0).at("entries").size(), kInterfaceCount);
  for (const std::string& file : {over, at}) fs::remove(file);
}

}  // namespace
