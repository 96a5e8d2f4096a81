// qor-inspect over an installation: every module at once (--all, -j), the
// results kept between runs (the result cache), who registers what
// (--find), and the faults that only show across modules (--check).

#include "InspectRun.h"
#include "InspectSystem.h"
#include "TerminalSafety.h"

#include <gtest/gtest.h>

#ifdef QOR_INSPECT_RESULT_STORE
#include <sqlite3.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kInstallation = ToolPath(INSTALLATION_DIR);
const std::string kColliding = ToolPath(COLLIDING_DIR);
const std::string kChecking = ToolPath(CHECKING_DIR);
const std::vector<std::string> kInstalledModules = {
    "InstalledCrashing", "InstalledPart1", "InstalledPart2", "InstalledPart3",
    "InstalledPart4",    "InstalledPart5", "InstalledPart6"};

// A folder of the test's own, empty.
fs::path Scratch(const std::string& name) {
  const fs::path folder = fs::path(testing::TempDir()) / ("inspect-installation-" + name);
  // Clears what an earlier run of the same test left. A leftover cache file would make a first run
  // look cached, and a leftover log would add to the count of loads. Two tests must not share a
  // name, or one would delete the other's files.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A copy of the installation, whose files a test may change.
fs::path CopyOfInstallation(const fs::path& folder) {
  const fs::path copy = folder / "modules";
  fs::create_directories(copy);
  // Copies only the regular files directly in the folder; subfolders are skipped.
  for (const fs::directory_entry& entry : fs::directory_iterator(kInstallation))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), copy / entry.path().filename());
  return copy;
}

// Reads bytes unchanged, without newline translation. A file that cannot be opened yields an empty
// string, not an error, so a caller that needs content has to check for it.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the whole text is in the file
  // before a child process is started to read it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> Names(const JsonValue& document) {
  std::vector<std::string> names;
  for (const JsonValue& module : document.at("modules"))
    names.push_back(module.at("name").get<std::string>());
  return names;
}

// The document without what differs from run to run (the cost of each
// load, and what a sanitizer build writes of a crash: its process and
// addresses) or from a cached run (the mark, the lines that say so, the
// counts and a warning of the cache).
JsonValue Comparable(JsonValue document) {
  for (const char* key : {"warnings", "faults", "summary"}) document.erase(key);
  for (JsonValue& module : document.at("modules")) {
    module.erase("load");
    module.erase("cached");
    if (!module.at("failure").is_null()) module.erase("output");
  }
  return document;
}

std::vector<bool> CachedMarks(const JsonValue& document) {
  std::vector<bool> marks;
  for (const JsonValue& module : document.at("modules"))
    marks.push_back(module.at("cached").get<bool>());
  return marks;
}

// A run of the whole installation in `folder`, as JSON.
struct InstallationRun {
  ChildResult result;
  JsonValue document;
};

InstallationRun InspectAll(const std::string& folder, std::vector<std::string> options,
                           EnvironmentChanges changes) {
  std::vector<std::string> arguments = {"--json", "--all", "--module-path", folder};
  arguments.insert(arguments.end(), options.begin(), options.end());
  InstallationRun run{Inspect(arguments, changes), JsonValue()};
  run.document = ParseJson(run.result.out);
  return run;
}

// A build without a result store keeps nothing to test.
#ifdef QOR_INSPECT_RESULT_STORE
#define SKIP_WITHOUT_RESULT_STORE() static_cast<void>(0)
#else
#define SKIP_WITHOUT_RESULT_STORE() GTEST_SKIP() << "this build of qor-inspect keeps no results"
#endif

#ifdef QOR_INSPECT_RESULT_STORE
// Runs `sql` on the database `file`, as another program could.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &database), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(database);
}
#endif

// Counts lines in the log named by BAD_MODULE_LOAD_LOG. It grows by one line for each run that
// really loads the crashing module, so it shows whether a load took place independently of the
// marks in the report. No log file yet counts as 0.
std::size_t LoadsNoted(const fs::path& log) {
  const std::string text = fs::exists(log) ? ReadText(log) : std::string();
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(InspectInstallationTest, EveryModuleIsReportedByNameTheSameForAnyNumberOfJobs) {
  // A limit at which 64 inspections fit in the memory of any machine of
  // ours, so that no -j is lowered.
  const InstallationRun serial = InspectAll(kInstallation, {"-j", "1", "--memory-limit", "64"}, {});
  ASSERT_EQ(Names(serial.document), kInstalledModules);
  // The crashing module fails alone, with its own code (a sanitizer build
  // ends the child itself) and line.
  EXPECT_NE(serial.result.exitCode, 0);
  EXPECT_EQ(Lines(serial.result.err).size(), 1u) << serial.result.err;
  EXPECT_NE(serial.result.err.find("InstalledCrashing"), std::string::npos);
  for (const JsonValue& module : serial.document.at("modules")) {
    SCOPED_TRACE(module.at("name").get<std::string>());
    if (module.at("failure").is_null()) {
      EXPECT_GT(module.at("load").at("microseconds").get<std::uint64_t>(), 0u);
      EXPECT_TRUE(module.at("load").at("residentBytes").is_number_unsigned());
    } else {
      EXPECT_TRUE(module.at("load").is_null());
    }
  }
  for (const char* jobs : {"2", "5", "64"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const InstallationRun parallel =
        InspectAll(kInstallation, {"-j", jobs, "--memory-limit", "64"}, {});
    EXPECT_EQ(parallel.result.exitCode, serial.result.exitCode);
    EXPECT_EQ(parallel.result.err, serial.result.err);
    EXPECT_EQ(Comparable(parallel.document), Comparable(serial.document));
  }
}

// Inspections at a limit that the machine's memory holds once run one at
// a time, and an -j that asks for more says so; each is reported alike.
TEST(InspectInstallationTest, InspectionsAtOnceAreNoMoreThanTheMemoryHolds) {
  const std::vector<std::string> huge = {"--memory-limit", "1048576"};  // a tebibyte each
  std::vector<std::string> asked = huge;
  asked.insert(asked.end(), {"-j", "4"});
  const InstallationRun run = InspectAll(kInstallation, asked, {});
  const std::vector<std::string> lines = Lines(run.result.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("qor-inspect: -j 4 lowered to 1: 4 inspections of up to "
                                "1048576 MiB each would pass the memory this run may use (",
                                0),
            0u)
      << run.result.err;
  const InstallationRun byDefault = InspectAll(kInstallation, huge, {});
  EXPECT_EQ(byDefault.result.err.find("lowered"), std::string::npos) << byDefault.result.err;
  EXPECT_EQ(Comparable(run.document), Comparable(byDefault.document));
}

TEST(InspectInstallationTest, TheCacheKeepsWhatIsUnchangedAndLoadsWhatChanged) {
  SKIP_WITHOUT_RESULT_STORE();
  const fs::path folder = Scratch("rescan");
  const std::string modules = CopyOfInstallation(folder).string();
  const fs::path log = folder / "loads.log";
  // The loads are noted in the one file that a sandboxed inspection may
  // write: the abnormal-end log of the development stage.
  const EnvironmentChanges cached = {{"QOR_INSPECT_CACHE", (folder / "cache.sqlite").string()},
                                     {"BAD_MODULE_LOAD_LOG", log.string()},
                                     {"QOR_ABEND_LOG", log.string()},
                                     {"QORDevelopmentStage", "TRUE"}};
  const std::vector<bool> none(kInstalledModules.size(), false);
  std::vector<bool> all(kInstalledModules.size(), true);

  const InstallationRun first = InspectAll(modules, {}, cached);
  EXPECT_EQ(CachedMarks(first.document), none);
  EXPECT_EQ(LoadsNoted(log), 1u);

  // Everything from the cache, the crash included, which is not loaded again.
  const InstallationRun second = InspectAll(modules, {}, cached);
  EXPECT_EQ(CachedMarks(second.document), all);
  EXPECT_EQ(Comparable(second.document), Comparable(first.document));
  EXPECT_EQ(second.result.exitCode, first.result.exitCode);
  // The crash's line says where it comes from, and how to have it again.
  EXPECT_EQ(Lines(second.result.err),
            std::vector<std::string>{Lines(first.result.err).at(0) +
                                     " (from the result cache: --rescan inspects it again)"});
  EXPECT_EQ(second.document.at("summary").at("cached"), kInstalledModules.size());
  EXPECT_EQ(second.document.at("modules").at(1).at("load"),
            first.document.at("modules").at(1).at("load"));
  EXPECT_EQ(LoadsNoted(log), 1u);

  // A file changed is inspected again, and only it.
  const auto touch = [&](const std::string& name) {
    const fs::path file = LibraryFile(modules, name);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
  };
  touch("InstalledPart3");
  std::vector<bool> partThreeAgain = all;
  partThreeAgain[3] = false;
  EXPECT_EQ(CachedMarks(InspectAll(modules, {}, cached).document), partThreeAgain);
  touch("InstalledCrashing");
  std::vector<bool> crashAgain = all;
  crashAgain[0] = false;
  EXPECT_EQ(CachedMarks(InspectAll(modules, {}, cached).document), crashAgain);
  EXPECT_EQ(LoadsNoted(log), 2u);

  // --rescan, and a change of what the key holds, inspect everything again.
  EXPECT_EQ(CachedMarks(InspectAll(modules, {"--rescan"}, cached).document), none);
  EXPECT_EQ(LoadsNoted(log), 3u);
  EnvironmentChanges switched = cached;
  switched["QOR_NEWDIM"] = "1";
  EXPECT_EQ(CachedMarks(InspectAll(modules, {}, switched).document), none);
  EXPECT_EQ(CachedMarks(InspectAll(modules, {}, switched).document), all);
  // --no-cache neither reads nor writes it.
  EXPECT_EQ(CachedMarks(InspectAll(modules, {"--no-cache"}, cached).document), none);
  EXPECT_EQ(LoadsNoted(log), 5u);
  // The first key's results are still there beside the second's.
  EXPECT_EQ(CachedMarks(InspectAll(modules, {}, cached).document), all);
  EXPECT_EQ(LoadsNoted(log), 5u);
}

// A report rests on its file and on every library of its process: a mode
// changed (which the modification time does not show) or a library
// rewritten makes it be inspected again.
TEST(InspectInstallationTest, ACachedReportHoldsWhileItsFileAndLibrariesAreAsTheyWere) {
  SKIP_WITHOUT_RESULT_STORE();
  const fs::path folder = Scratch("libraries");
  // A module that needs a library of its folder, where one can.
  const char* const name = kNoOwnFolderDependencies ? "InspectSample" : "OriginUser";
  for (const char* copied : {name, "MarkerProvider"})
    fs::copy_file(LibraryFile(ToolPath(FIXTURE_MODULE_DIR), copied), folder / LibraryName(copied));
  const fs::path module = folder / LibraryName(name);
  const fs::path library = folder / LibraryName("MarkerProvider");
  const EnvironmentChanges cached = {{"QOR_INSPECT_CACHE", (folder / "cache.sqlite").string()}};
  const auto isCached = [&] {
    const JsonValue document = InspectJson({"--file", module.string()}, cached);
    const JsonValue& report = document.at("modules").at(0);
    EXPECT_TRUE(report.at("failure").is_null()) << report.dump();
    return report.at("cached").get<bool>();
  };
  EXPECT_FALSE(isCached());
  EXPECT_TRUE(isCached());
  // Its own mode, which changes no modification time (and back: Windows
  // removes no file that is read-only).
  fs::permissions(module, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_FALSE(isCached());
  EXPECT_TRUE(isCached());
  fs::permissions(module, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(isCached());
  // A library it needs, rewritten with the same bytes.
  if (kNoOwnFolderDependencies) GTEST_SKIP() << kNoOwnFolderDependencies;
  const std::string bytes = ReadText(library);
  fs::remove(library);
  WriteText(library, bytes);
  EXPECT_FALSE(isCached());
  EXPECT_TRUE(isCached());
}

// Results of many environments live side by side: none is dropped for
// another's.
TEST(InspectInstallationTest, EveryEnvironmentKeepsItsResults) {
  SKIP_WITHOUT_RESULT_STORE();
  const fs::path folder = Scratch("environments");
  const std::vector<bool> all(kInstalledModules.size(), true);
  const auto environment = [&](int depth) {
    return EnvironmentChanges{{"QOR_INSPECT_CACHE", (folder / "cache.sqlite").string()},
                              {"QOR_DIM_DEPTH", std::to_string(depth)}};
  };
  // More than the eight that the cache kept besides the current one.
  constexpr int kEnvironments = 10;
  for (int depth = 0; depth < kEnvironments; ++depth)
    InspectAll(kInstallation, {}, environment(depth));
  for (int depth = 0; depth < kEnvironments; ++depth) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(CachedMarks(InspectAll(kInstallation, {}, environment(depth)).document), all);
  }
}

// A file that is no cache of this tool, or a damaged one, is not used: one
// line says why, every module is inspected, and the file is made anew in
// place, whole for the next run.
// A cache that is damaged or of another format is made anew, with one
// line; a file that is none of the tool's (another program's database, a
// file that --cache names by mistake) is not used and left as it is,
// unless it lies in the tool's own folder of the user's caches.
TEST(InspectInstallationTest, ADamagedCacheIsMadeAnewAndAForeignFileLeftAsItIs) {
  SKIP_WITHOUT_RESULT_STORE();
#ifdef QOR_INSPECT_RESULT_STORE
  const fs::path folder = Scratch("damaged");
  const fs::path cacheFile = folder / "cache.sqlite";
  const EnvironmentChanges cached = {{"QOR_INSPECT_CACHE", cacheFile.string()}};
  const InstallationRun fresh = InspectAll(kInstallation, {}, cached);
  const std::string sound = ReadText(cacheFile);
  ASSERT_FALSE(sound.empty());
  const std::string notADatabase = "\x7f\x45LF\x02\x01" + std::string(200, 'x');

  struct Damage {
    const char* what;
    std::function<void()> make;
    const char* why;
    bool madeAnew;  // else left as it is
  };
  const Damage damages[] = {
      {"cut short", [&] { WriteText(cacheFile, sound.substr(0, sound.size() / 2)); }, "malformed",
       true},
      {"another format",
       [&] {
         WriteText(cacheFile, sound);
         Sql(cacheFile, "PRAGMA user_version = 99");
       },
       "it is of another format than 1", true},
      {"tables of another form",
       [&] {
         WriteText(cacheFile, sound);
         Sql(cacheFile, "DROP INDEX registrationsByName");
       },
       "its tables are not the cache's", true},
      {"not a database", [&] { WriteText(cacheFile, notADatabase); }, "not a database", false},
      {"another program's database",
       [&] {
         fs::remove(cacheFile);
         Sql(cacheFile, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')");
       },
       "it is no cache of qor-inspect", false},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    damage.make();
    const std::string before = ReadText(cacheFile);
    const InstallationRun run = InspectAll(kInstallation, {}, cached);
    EXPECT_EQ(CachedMarks(run.document), std::vector<bool>(kInstalledModules.size(), false));
    EXPECT_EQ(Comparable(run.document), Comparable(fresh.document));
    const std::vector<std::string> lines = Lines(run.result.err);
    const std::string warning =
        "qor-inspect: the result cache " + cacheFile.string() + " is not used: ";
    ASSERT_EQ(lines.size(), 2u) << run.result.err;  // the warning, then the crash
    EXPECT_EQ(lines[0].rfind(warning, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(damage.why), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(damage.madeAnew ? "; it is made anew" : "it is left as it is"),
              std::string::npos)
        << lines[0];
    const InstallationRun next = InspectAll(kInstallation, {}, cached);
    if (damage.madeAnew) {
      // Whole for the next run.
      EXPECT_EQ(CachedMarks(next.document), std::vector<bool>(kInstalledModules.size(), true));
      EXPECT_EQ(Lines(next.result.err).size(), 1u) << next.result.err;
    } else {
      EXPECT_EQ(ReadText(cacheFile), before);
      EXPECT_EQ(Lines(next.result.err), lines);
    }
  }

  // In the tool's own folder, anything is the tool's to make anew.
  const fs::path ownFolder = folder / "caches" / "qor-inspect";
  fs::create_directories(ownFolder);
  const fs::path own = ownFolder / "results.sqlite";
  WriteText(own, notADatabase);
  const EnvironmentChanges byDefault = {{"QOR_INSPECT_CACHE", std::nullopt},
                                        {"XDG_CACHE_HOME", (folder / "caches").string()}};
  const InstallationRun mended = InspectAll(kInstallation, {}, byDefault);
  EXPECT_NE(mended.result.err.find("; it is made anew"), std::string::npos) << mended.result.err;
  EXPECT_EQ(CachedMarks(InspectAll(kInstallation, {}, byDefault).document),
            std::vector<bool>(kInstalledModules.size(), true));
#endif
}

// A result whose columns break the rules of a report is not used: one line
// says so, its module alone is inspected again, and its row is replaced.
TEST(InspectInstallationTest, AResultThatBreaksTheRulesIsInspectedAgainAlone) {
  SKIP_WITHOUT_RESULT_STORE();
#ifdef QOR_INSPECT_RESULT_STORE
  const fs::path folder = Scratch("forged");
  const fs::path cacheFile = folder / "cache.sqlite";
  const EnvironmentChanges cached = {{"QOR_INSPECT_CACHE", cacheFile.string()}};
  const std::string part = LibraryFile(kInstallation, "InstalledPart2");
  const std::string crashing = LibraryFile(kInstallation, "InstalledCrashing");
  const std::string ofPart = "(SELECT id FROM results WHERE file = '" + part + "')";
  struct Forgery {
    const char* what;
    std::string sql;
    std::string file;  // of the result forged
    const char* why;
  };
  const Forgery forgeries[] = {
      {"an identifier not of its form",
       "UPDATE registrations SET identifier = 'not an identifier' WHERE result = " + ofPart, part,
       "an identifier not of its form"},
      {"an entry out of its table",
       "UPDATE registrations SET entryIndex = 99 WHERE result = " + ofPart, part,
       "entry 99 out of its table's order or range"},
      {"bytes where a name is", "UPDATE results SET name = X'41' WHERE file = '" + part + "'", part,
       "a text that is not one"},
      {"a failure that is never kept",
       "UPDATE results SET failureCode = 4 WHERE file = '" + crashing + "'", crashing,
       "a failure of a cause that is not kept"},
      {"a library that the cache does not hold",
       "UPDATE results SET libraries = X'ffffffffffffff7f' WHERE file = '" + part + "'", part,
       "a library that the cache does not hold"},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    fs::remove(cacheFile);
    InspectAll(kInstallation, {}, cached);
    Sql(cacheFile, forgery.sql);
    const InstallationRun run = InspectAll(kInstallation, {"--check"}, cached);
    const std::vector<std::string> lines = Lines(run.result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "qor-inspect: the result cache " + cacheFile.string() +
                            " holds a result of " + forgery.file +
                            " that is not used: " + forgery.why + "; it is inspected again");
    const JsonValue& modules = run.document.at("modules");
    for (const JsonValue& module : modules)
      EXPECT_EQ(module.at("cached").get<bool>(), module.at("file") != forgery.file)
          << module.at("name");
    EXPECT_EQ(CachedMarks(InspectAll(kInstallation, {"--check"}, cached).document),
              std::vector<bool>(kInstalledModules.size(), true));
  }
#endif
}

// A section kept that is not what the writers write (bytes that a terminal
// obeys, JSON that is no object) is not shown: a line says so where it
// stood, one line on standard error, and the next run inspects it again.
TEST(InspectInstallationTest, AKeptSectionThatIsNotAsWrittenIsNotShown) {
  SKIP_WITHOUT_RESULT_STORE();
#ifdef QOR_INSPECT_RESULT_STORE
  const fs::path folder = Scratch("sections");
  const fs::path cacheFile = folder / "cache.sqlite";
  const EnvironmentChanges cached = {{"QOR_INSPECT_CACHE", cacheFile.string()}};
  const std::string part = LibraryFile(kInstallation, "InstalledPart4");
  const std::string ofPart = "(SELECT id FROM results WHERE file = '" + part + "')";
  const struct {
    const char* what;
    std::string sql;
    std::vector<std::string> options;
  } forgeries[] = {
      {"an escape sequence in the text",
       "UPDATE texts SET before = before || X'1b5b324a0a' WHERE result = " + ofPart,
       {}},
      {"bytes of no UTF-8 in the text",
       "UPDATE texts SET after = X'c0af0a' WHERE result = " + ofPart,
       {}},
      {"JSON that is no object",
       "UPDATE documents SET object = '    {\"name\": ' WHERE result = " + ofPart,
       {"--json"}},
  };
  for (const auto& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    fs::remove(cacheFile);
    InspectAll(kInstallation, {}, cached);
    Sql(cacheFile, forgery.sql);
    std::vector<std::string> arguments = {"--all", "--module-path", kInstallation};
    arguments.insert(arguments.end(), forgery.options.begin(), forgery.options.end());
    const ChildResult run = Inspect(arguments, cached);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;  // the crash, then the section
    EXPECT_EQ(lines[1].rfind("qor-inspect: the result cache " + cacheFile.string() +
                                 " holds a report of " + part + " that is not shown: ",
                             0),
              0u)
        << lines[1];
    EXPECT_NE(run.out.find(part + ": its report kept in the result cache cannot be shown"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    if (forgery.options.empty()) {
      EXPECT_TRUE(IsSafeForATerminal(run.out));
    } else {
      EXPECT_NO_THROW(ParseJson(run.out));
    }
    std::vector<bool> again(kInstalledModules.size(), true);
    again[4] = false;
    EXPECT_EQ(CachedMarks(InspectAll(kInstallation, {}, cached).document), again);
  }
#endif
}

TEST(InspectInstallationTest, RunsAtOnceKeepWhatEachFound) {
  SKIP_WITHOUT_RESULT_STORE();
  const fs::path folder = Scratch("at-once");
  const EnvironmentChanges cached = {{"QOR_INSPECT_CACHE", (folder / "cache.sqlite").string()}};
  std::vector<std::thread> runs;
  for (const std::string& name : kInstalledModules)
    runs.emplace_back([&, name] {
      Inspect({"--json", "--module-path", kInstallation, name}, cached);
    });
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(CachedMarks(InspectAll(kInstallation, {}, cached).document),
            std::vector<bool>(kInstalledModules.size(), true));
}

TEST(InspectInstallationTest, CheckFindsTheFaultsThatShowAcrossModules) {
  const std::string identifier = "5A3B1F01-4444-4555-8666-777788889900";
  struct Case {
    const char* what;
    std::vector<std::string> modules;
    int exitCode;
    std::string line;                  // on standard error; empty for none
    const char* unlessHere = nullptr;  // why the case cannot arise on this system
  };
  const std::string alpha =
      "interface QORIAlpha " + identifier + " is registered by more than one module: ";
  const Case cases[] = {
      {"one module", {"RegistersAlpha"}, 0, ""},
      {"one identifier for two interfaces",
       {"RegistersAlpha", "ClaimsAlphasIdentifier"},
       16,
       "qor-inspect: identifier " + identifier +
           " is registered for more than one interface: QORIAlpha in RegistersAlpha, "
           "QORIOmega in ClaimsAlphasIdentifier; loaded together, the module loaded first "
           "holds the binding: RegistersAlpha in this run's order"},
      {"one interface under two identifiers",
       {"RegistersAlpha", "RenamesAlpha"},
       17,
       "qor-inspect: interface QORIAlpha is registered under more than one identifier: " +
           identifier +
           " in RegistersAlpha, 5A3B1F02-4444-4555-8666-777788889900 in RenamesAlpha; a lookup "
           "of the name finds the metaclass entered last"},
      {"one interface under two identifiers in one module",
       {"TwiceNamed"},
       17,
       "qor-inspect: interface QORITwiceNamed is registered under more than one identifier: "
       "5A3B1F10-4444-4555-8666-777788889900 in TwiceNamed, "
       "5A3B1F11-4444-4555-8666-777788889900 in TwiceNamed; a lookup of the name finds the "
       "metaclass entered last"},
      {"one interface by two modules",
       {"RegistersAlpha", "CopiesAlpha"},
       18,
       "qor-inspect: " + alpha +
           "RegistersAlpha, CopiesAlpha; loaded together, the module loaded first holds the "
           "binding: RegistersAlpha in this run's order"},
      // Checked alone: the library it loads was registered in the same
      // process, before it.
      {"an interface of a library that the module loads",
       {"ReusesAlpha"},
       18,
       "qor-inspect: " + alpha +
           "RegistersAlpha (loaded with ReusesAlpha), ReusesAlpha; RegistersAlpha, which "
           "ReusesAlpha loads, holds the binding: ReusesAlpha is at fault",
       kNoOwnFolderDependencies},
      {"an identifier that a library the module loads binds",
       {"TakesAlphasIdentifier"},
       16,
       "qor-inspect: identifier " + identifier +
           " is registered for more than one interface: QORIAlpha in RegistersAlpha (loaded "
           "with TakesAlphasIdentifier), QORIZeta in TakesAlphasIdentifier; RegistersAlpha, "
           "which TakesAlphasIdentifier loads, holds the binding: TakesAlphasIdentifier is at "
           "fault",
       kNoOwnFolderDependencies},
      // Loaded together, a library and the module that loads it make one
      // fault, not two.
      {"both on the path",
       {"RegistersAlpha", "ReusesAlpha"},
       18,
       "qor-inspect: " + alpha +
           "RegistersAlpha (loaded with ReusesAlpha), ReusesAlpha; RegistersAlpha, which "
           "ReusesAlpha loads, holds the binding: ReusesAlpha is at fault",
       kNoOwnFolderDependencies},
      {"an interface that the dictionary does not find by its name",
       {"NeverEntered"},
       20,
       "qor-inspect: " + LibraryFile(kChecking, "NeverEntered") +
           ": the dictionary finds QORINeverEntered by identifier but not by name: the "
           "metaclass was never entered in the dictionary (AddDictionary), so a lookup by name "
           "finds nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unlessHere) continue;
    std::vector<std::string> arguments = {"--check", "--module-path",
                                          PathList({kColliding, kChecking})};
    arguments.insert(arguments.end(), c.modules.begin(), c.modules.end());
    const ChildResult checked = Inspect(arguments);
    EXPECT_EQ(checked.exitCode, c.exitCode);
    EXPECT_EQ(Lines(checked.err),
              c.line.empty() ? std::vector<std::string>() : std::vector<std::string>{c.line});
    // Without --check, a report like any other.
    arguments.erase(arguments.begin());
    const ChildResult reported = Inspect(arguments);
    EXPECT_EQ(reported.exitCode, 0);
    EXPECT_EQ(reported.err, "");
  }
}

TEST(InspectInstallationTest, FindNamesWhoRegistersAnInterfaceByNameOrIdentifier) {
  const auto found = [&](const std::string& query) {
    const ChildResult result = Inspect({"--json", "--module-path", kColliding, "--find", query});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = ParseJson(result.out);
    EXPECT_EQ(document.at("document"), "find");
    std::vector<std::string> modules;
    for (const JsonValue& registration : document.at("registrations"))
      modules.push_back(registration.at("module").get<std::string>() + " " +
                        registration.at("interface").get<std::string>());
    return modules;
  };
  EXPECT_EQ(found("QORIAlpha"),
            (std::vector<std::string>{"CopiesAlpha QORIAlpha", "RegistersAlpha QORIAlpha",
                                      "RenamesAlpha QORIAlpha"}));
  EXPECT_EQ(found("{5a3b1f01-4444-4555-8666-777788889900}"),
            (std::vector<std::string>{"ClaimsAlphasIdentifier QORIOmega", "CopiesAlpha QORIAlpha",
                                      "RegistersAlpha QORIAlpha"}));
  const ChildResult text = Inspect({"--module-path", kColliding, "--find", "QORIOmega"});
  EXPECT_EQ(Lines(text.out), (std::vector<std::string>{
                                 "    QORIOmega  5A3B1F01-4444-4555-8666-777788889900  "
                                 "ClaimsAlphasIdentifier  " +
                                     TextPath(LibraryFile(kColliding, "ClaimsAlphasIdentifier")),
                                 "", "summary: 5 modules: 5 inspected; exit status 0"}));
  const ChildResult none = Inspect({"--module-path", kColliding, "--find", "QORINobody"});
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_EQ(Lines(none.err),
            std::vector<std::string>{"qor-inspect: no module registers 'QORINobody'"});
  EXPECT_EQ(Lines(none.out).back(), "summary: 5 modules: 5 inspected; exit status 3");
}

TEST(InspectInstallationTest, NoProgressLineWhenStandardErrorIsNoTerminal) {
  const InstallationRun run = InspectAll(kInstallation, {"-j", "2"}, {});
  // A carriage return would betray a line meant to be redrawn in place, which would only clutter
  // captured output. The one line expected below is the crash report.
  EXPECT_EQ(run.result.err.find('\r'), std::string::npos);
  EXPECT_EQ(run.result.err.find("modules inspected"), std::string::npos);
  EXPECT_EQ(Lines(run.result.err).size(), 1u) << run.result.err;
}

TEST(InspectInstallationTest, OptionsOfAWholeInstallationAreChecked) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-j", "0", "--all"}, "-j needs a whole number from 1 to 1024, not '0'"},
      {{"-jx", "--all"}, "-j needs a whole number from 1 to 1024, not 'x'"},
      {{"--jobs=1025", "--all"}, "-j needs a whole number from 1 to 1024, not '1025'"},
      {{"--all", "Brenmod"}, "--all inspects every module on the search path; name none"},
      {{"--demo", "--all"}, "--demo runs the services of one module"},
      {{"--find="}, "option --find needs an interface name or identifier"},
      {{"--cache", ""}, "option --cache needs a file"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments[0]);
    const ChildResult result = Inspect(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
}

}  // namespace
