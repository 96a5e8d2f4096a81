// qor-inspect against modules that misbehave: each is inspected in a child
// process of the tool, so that the run ends with the module's own exit code
// and one line on standard error, and the other modules of the same run are
// still reported, in a document that stays valid.

#include "InspectRun.h"
#include "InspectSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = ToolPath(FIXTURE_MODULE_DIR);

std::string Fixture(const std::string& name) { return LibraryFile(kFixtures, name); }

// A folder of the test's own for files that the build does not make.
fs::path Scratch() {
  const fs::path folder = fs::path(testing::TempDir()) / "inspect-isolation";
  fs::create_directories(folder);
  return folder;
}

// The first `size` bytes of the built Brenmod, as a copy cut short in
// transfer would hold.
std::string TruncatedBrenmod(std::size_t size) {
  std::ifstream in(kBrenmodFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(std::min(size, bytes.size()));
  const fs::path file = Scratch() / ("libBrenmod-" + std::to_string(size) + ".so");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  return file.string();
}

// A folder of copies of the fixtures `libraries`, without what else they
// need.
std::string CopiesAlone(const std::string& name, std::initializer_list<const char*> libraries) {
  const fs::path folder = Scratch() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* library : libraries)
    fs::copy_file(Fixture(library), folder / LibraryName(library));
  return folder.string();
}

// A FIFO under a library's name, where the system has them.
std::optional<std::string> Fifo() {
  const fs::path file = Scratch() / "libFifo.so";
  fs::remove(file);
  if (!MakeFifo(file.string())) return std::nullopt;
  return file.string();
}

// The sanitizers' own handlers of SIGSEGV would end the inspection with
// exit status 1; without them, a crash ends it as it does in a build
// without sanitizers.
EnvironmentChanges CrashesEndTheProcess() {
  EnvironmentChanges changes;
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* options = std::getenv(name);
    changes.emplace(name, std::string(options ? options : "") + ":handle_segv=0");
  }
  return changes;
}

struct BadModuleCase {
  const char* what;
  std::vector<std::string> arguments;  // how the command line names it
  int exitCode;
  std::string message;  // a part of the line on standard error
};

TEST(InspectIsolationTest, EachBadModuleHasItsExitCodeItsLineAndTheOthersAreReported) {
  const std::string cut = TruncatedBrenmod(20000);
  const std::string headerOnly = TruncatedBrenmod(40);
  std::vector<BadModuleCase> cases = {
      {"aborting at load",
       {"--file", Fixture("Aborting")},
       kAbortedEnd.exitCode,
       Fixture("Aborting") + ": " + kAbortedEnd.message},
      {"crashing in its marker",
       {"--file", Fixture("Crashing")},
       8,
       Fixture("Crashing") + ": the inspection was killed by " + kCrashedText},
      {"raising from a static initialiser",
       {"--file", Fixture("Raising")},
       kAbortedEnd.exitCode,
       Fixture("Raising") + ": " + kAbortedEnd.message},
      {"raising from its registration entry",
       {"--file", Fixture("RaisingRegistration")},
       6,
       Fixture("RaisingRegistration") +
           " raised an exception while loaded and registered: raised while registering"},
      {"exiting at load",
       {"--file", Fixture("Exiting")},
       9,
       Fixture("Exiting") + ": the module ended the inspection with exit status 3"},
      {"hanging in its marker",
       {"--file", Fixture("Hanging")},
       10,
       Fixture("Hanging") + ": the inspection ran past the time limit of 3 s and was stopped"},
      {"truncated", {"--file", cut}, 4, ToolPath(cut) + " is 20000 bytes long, " + kCutInCodeText},
      {"cut inside its header", {"--file", headerOnly}, 4, kCutInHeaderText},
      {"a folder", {"--file", kFixtures}, 4, kFixtures + " is not a regular file"},
      // Refused by the platform's loader, which would otherwise walk them.
      {"a null table range",
       {"--file", Fixture("MarkedNullTable")},
       4,
       "module object refused: its table range is null"},
      {"a reversed table range",
       {"--file", Fixture("MarkedReversedTable")},
       4,
       "module object refused: its table range is reversed"},
      {"a table range beyond the library",
       {"--file", Fixture("MarkedAbsurdTable")},
       4,
       "module object refused: its table range is absurd"},
      {"marker found only in a library it links",
       {"--file", Fixture("ForeignMarker")},
       5,
       "exports no function ORVANTEC_VORTA_INTERNAL_ForeignMarker"},
      {"not on the search path", {"NoSuchModule"}, 3, "module 'NoSuchModule' not found"},
  };
  // Refused by the loader for a library that the module needs, and named.
  if (!kNoMissingLibraryNames) {
    const std::string own = CopiesAlone("needs-missing", {"OriginUser"}) + "/libOriginUser.so";
    cases.push_back(
        {"a library that it needs is missing",
         {"--file", own},
         4,
         "not loadable: " + own + " needs libMarkerProvider.so, which the loader cannot find"});
    const std::string chain =
        CopiesAlone("needs-missing-deeper", {"DependencyUser", "DependencyMiddle"});
    cases.push_back({"a library that a library that it needs needs is missing",
                     {"--file", chain + "/libDependencyUser.so"},
                     4,
                     "not loadable: " + chain +
                         "/libDependencyUser.so needs libDependencyMiddle.so (" + chain +
                         "/libDependencyMiddle.so), which needs libDependencyLeaf.so, which "
                         "the loader cannot find"});
  }
#ifndef _WIN32
  // The platform's loader binds every symbol at the load, as the
  // application's does: a function that nothing defines refuses the
  // module then, however the tool itself was linked.
  cases.push_back({"a function that nothing defines",
                   {"--file", Fixture("Unresolved")},
                   4,
                   "undefined symbol: QORFixtureFunctionThatNothingDefines"});
#endif
  // Windows has no FIFO in its file system: the case cannot arise there.
  if (const std::optional<std::string> fifo = Fifo())
    cases.push_back({"a FIFO", {"--file", *fifo}, 4, *fifo + " is not a regular file"});
  for (const BadModuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments{"--json", "--timeout", "3"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("Brenmod");
    const ChildResult result = Inspect(arguments, CrashesEndTheProcess());
    EXPECT_EQ(result.exitCode, c.exitCode);
    ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_EQ(result.err.rfind("qor-inspect: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;

    const JsonValue report = ParseJson(result.out);
    ASSERT_EQ(report.at("modules").size(), 2u);
    const JsonValue& failed = report.at("modules").at(0);
    EXPECT_EQ(Keys(failed), kModuleKeys);
    EXPECT_EQ(failed.at("failure").at("exitCode").get<int>(), c.exitCode);
    EXPECT_NE(failed.at("failure").at("message").get<std::string>().find(c.message),
              std::string::npos);
    EXPECT_TRUE(failed.at("marker").is_null());
    ExpectBrenmodModule(report.at("modules").at(1));
  }
}

// Every module failed: the document is still written, with what each
// module wrote of its own trouble, its faults and its summary.
TEST(InspectIsolationTest, ARunOfOnlyBadModulesStillWritesItsReport) {
  const ChildResult result =
      Inspect({"--json", "--file", Fixture("Exiting"), "--file", Fixture("Crashing")},
              CrashesEndTheProcess());
  EXPECT_EQ(result.exitCode, 9);  // of equal rank, the first failure's
  EXPECT_EQ(Lines(result.err).size(), 2u) << result.err;
  const JsonValue report = ParseJson(result.out);
  ASSERT_EQ(report.at("modules").size(), 2u);
  const JsonValue& exiting = report.at("modules").at(0);
  EXPECT_EQ(exiting.at("failure").at("exitCode"), 9);
  EXPECT_EQ(exiting.at("output").at("standardError"), "the module gives up at load\n");
  EXPECT_EQ(report.at("modules").at(1).at("failure").at("exitCode"), 8);
  EXPECT_EQ(report.at("faults").size(), 2u);
  EXPECT_EQ(report.at("summary").at("exitStatus"), 9);
  EXPECT_EQ(report.at("summary").at("failures"),
            JsonValue::parse(R"([{"exitCode": 8, "count": 1}, {"exitCode": 9, "count": 1}])"));
}

// What a module writes, at load or in its marker, with C stdio never
// flushed or straight to a descriptor, lands in its own field, never in
// the document.
TEST(InspectIsolationTest, WhatAModuleWritesIsShownApartFromTheReport) {
  const std::string expectedOut = "hello from the module's load\n{\"not\": \"the report\"}";
  const std::string expectedErr = "a warning at load\n\x1b[31mraw\n";
  const JsonValue report = InspectJson({"--file", Fixture("Talkative"), "Brenmod"});
  const JsonValue& talkative = report.at("modules").at(0);
  EXPECT_EQ(talkative.at("output").at("standardOutput").get<std::string>(), expectedOut);
  EXPECT_EQ(talkative.at("output").at("standardError").get<std::string>(), expectedErr);
  ExpectBrenmodModule(report.at("modules").at(1));
  EXPECT_EQ(report.at("modules").at(1).at("output").at("standardOutput").get<std::string>(), "");

  const ChildResult text = Inspect({"--file", Fixture("Talkative")});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.err, "");
  const std::string block =
      "  the module wrote to standard output:\n"
      "  | hello from the module's load\n"
      "  | {\"not\": \"the report\"}\n"
      "  the module wrote to standard error:\n"
      "  | a warning at load\n"
      "  | \\x1b[31mraw\n";
  EXPECT_NE(text.out.find(block), std::string::npos) << text.out;
}

// A module cannot block on a full pipe, nor fill the tool's memory.
TEST(InspectIsolationTest, WhatAModuleWritesIsKeptUpToOneMebibyteAStream) {
  const JsonValue report = InspectJson({"--file", Fixture("Flooding")});
  const std::string kept =
      report.at("modules").at(0).at("output").at("standardOutput").get<std::string>();
  EXPECT_EQ(kept.size(), std::size_t{1} << 20);
  EXPECT_EQ(kept.substr(0, 25), "flood of lines from a mod");
}

// A file name that holds control characters cannot move the cursor of the
// terminal that shows the report.
TEST(InspectIsolationTest, TextEscapesControlCharactersInNames) {
  if (kNoSuchFileNames) GTEST_SKIP() << kNoSuchFileNames;
  const fs::path folder = Scratch() / "esc\x1b[2Jape\\d\xe2\x80\xaeright";
  fs::create_directories(folder);
  const fs::path copy = folder / "libBrenmod.so";
  fs::copy_file(kBrenmodFile, copy, fs::copy_options::overwrite_existing);
  const ChildResult result = Inspect({"--file", copy.string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
  EXPECT_NE(result.out.find("esc\\x1b[2Jape\\\\d\\xe2\\x80\\xaeright/libBrenmod.so"),
            std::string::npos)
      << result.out;
}

}  // namespace
