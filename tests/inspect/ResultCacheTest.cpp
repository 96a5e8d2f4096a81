// The result cache over a database file of the test's own, with the files'
// identities as the test says: what a run reads of what was kept, the
// registrations that answer a query, the sections as written, a result in
// place of its own rows alone, and the upkeep of environments. Damaged,
// foreign and forged files are InstallationTest.cpp's, through the tool.

#include "ResultCache.h"

#include "RegistrationIndex.h"
#include "ReportJson.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

FileIdentity IdentityNumber(std::uint64_t inode) {
  FileIdentity identity;
  identity.device = 1;
  identity.inode = inode;
  identity.size = 100;
  identity.mode = 0100644;
  return identity;
}

// Files as the test has them now; a missing one is gone.
struct Files {
  std::map<std::string, FileIdentity> now;
  ResultCache::IdentityOf Identities() {
    return [this](const std::string& file) -> std::optional<FileIdentity> {
      const auto found = now.find(file);
      if (found == now.end()) return std::nullopt;
      return found->second;
    };
  }
};

const std::string kLibrary = "/lib/libCompanion.so";

InterfaceBinding Binding(const std::string& identifier, const std::string& name) {
  return {identifier, name, "Frame", "QORBaseUnknown", 8, true, true};
}

ModuleReport Inspected(const std::string& name, const std::string& identifier) {
  ModuleReport report;
  report.name = name;
  report.file = "/modules/lib" + name + ".so";
  report.markerSymbol = "ORVANTEC_VORTA_INTERNAL_" + name;
  report.markerAnswer = 1;
  report.tables = {{5,
                    {{1, true, {Binding(identifier, "QORI" + name)}},
                     {2, false, {}},
                     {3, true, {Binding("5A3B1E99-4444-4555-8666-777788889900", "QORIOther")}}}},
                   {2, {}}};
  report.loadedWith = {
      {kLibrary, {{3, {{1, true, {Binding("5A3B1E77-4444-4555-8666-777788889900", "QORIBy")}}}}}}};
  for (const std::string& query : SwitchQueries()) report.switches.push_back({query, 1});
  report.load = LoadCost{250, 8192};
  report.libraries = {kLibrary};
  report.output = {"said\n", ""};
  return report;
}

ModuleReport Failed(const std::string& name) {
  ModuleReport report;
  report.name = name;
  report.file = "/modules/lib" + name + ".so";
  report.failure = ModuleFailure{ExitCode::TimedOut, report.file + ": ran past the time limit"};
  return report;
}

// What --check and --find read of a report: the tables without what only
// the writers show.
ModuleReport Registrations(ModuleReport report) {
  for (std::vector<RegistrationTable>* tables : {&report.tables, &report.loadedWith[0].tables})
    for (RegistrationTable& table : *tables)
      for (TableEntry& entry : table.entries)
        for (InterfaceBinding& binding : entry.bindings) {
          binding.framework.reset();
          binding.parent.reset();
          binding.kind.reset();
        }
  return report;
}

class ResultCacheTest : public testing::Test {
protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs them at once.
    folder_ = fs::path(testing::TempDir()) /
              (std::string("result-cache-") +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    files_.now[kLibrary] = IdentityNumber(10);
    for (const char* name : {"A", "B", "C"})
      files_.now[std::string("/modules/lib") + name + ".so"] = IdentityNumber(name[0]);
  }

  std::string File() const { return (folder_ / "cache.sqlite").string(); }

  ResultCache Open(const std::string& key = "key") {
    return ResultCache(File(), key, files_.Identities(),
                       [this](const std::string& line) { warnings_.push_back(line); });
  }

  void KeepAll(ResultCache& cache, const std::vector<ModuleReport>& reports) {
    for (const ModuleReport& report : reports)
      cache.Keep(report.file, files_.now.at(report.file), report);
    cache.Save();
  }

  std::vector<ResultCache::Asked> Asked(const std::vector<std::string>& names) {
    std::vector<ResultCache::Asked> asked;
    for (const std::string& name : names) {
      const std::string file = "/modules/lib" + name + ".so";
      asked.push_back({file, files_.now.at(file)});
    }
    return asked;
  }

  // One number the database answers `sql` with.
  std::int64_t Number(const std::string& sql) {
    sqlite3* database = nullptr;
    sqlite3_open(File().c_str(), &database);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr);
    const std::int64_t number =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return number;
  }

  void Sql(const std::string& sql) {
    sqlite3* database = nullptr;
    sqlite3_open(File().c_str(), &database);
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(database);
  }

  fs::path folder_;
  Files files_;
  std::vector<std::string> warnings_;
};

std::string ToString(const ModuleReport& report) { return Json(report).dump(); }

ModuleReport Cached(ModuleReport report) {
  report.cached = true;
  return report;
}

TEST_F(ResultCacheTest, WhatIsKeptIsReadAsFarAsAskedWhileItsFilesAreAsTheyWere) {
  const ModuleReport inspected = Inspected("A", "5A3B1E01-4444-4555-8666-777788889900");
  {
    ResultCache cache = Open();
    KeepAll(cache, {inspected, Failed("B")});
    cache.Keep("/modules/libC.so", files_.now.at("/modules/libC.so"), std::nullopt);
    cache.Save();
  }
  ModuleReport verdict;
  verdict.name = "A";
  verdict.file = inspected.file;
  verdict.cached = true;
  ModuleReport registrations = verdict;
  registrations.tables = Registrations(inspected).tables;
  registrations.loadedWith = Registrations(inspected).loadedWith;
  const struct {
    ResultCache::Detail detail;
    ModuleReport expected;
  } cases[] = {
      {ResultCache::Detail::Verdict, verdict},
      {ResultCache::Detail::Registrations, registrations},
      {ResultCache::Detail::Whole, Cached(inspected)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.detail));
    ResultCache cache = Open();
    const auto found = cache.Find(Asked({"A", "B", "C"}), c.detail);
    ASSERT_EQ(found.size(), 3u);
    ASSERT_TRUE(found[0] && found[0]->report);
    EXPECT_EQ(ToString(*found[0]->report), ToString(c.expected));
    ASSERT_TRUE(found[1] && found[1]->report);
    EXPECT_EQ(ToString(*found[1]->report), ToString(Cached(Failed("B"))));
    ASSERT_TRUE(found[2]);
    EXPECT_FALSE(found[2]->report);
  }
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();

  // A file of another identity, or a library, does not hold.
  files_.now["/modules/libA.so"].modifiedNanoseconds = 1;
  EXPECT_FALSE(Open().Find(Asked({"A"}), ResultCache::Detail::Verdict)[0]);
  files_.now["/modules/libA.so"].modifiedNanoseconds = 0;
  EXPECT_TRUE(Open().Find(Asked({"A"}), ResultCache::Detail::Verdict)[0]);
  files_.now[kLibrary].changedNanoseconds = 1;
  EXPECT_FALSE(Open().Find(Asked({"A"}), ResultCache::Detail::Verdict)[0]);
  // Nor under another key.
  files_.now[kLibrary].changedNanoseconds = 0;
  EXPECT_FALSE(Open("another key").Find(Asked({"A"}), ResultCache::Detail::Verdict)[0]);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// A run judges each library once, however many results rest on it: a
// library that changed fails every one of them, in whatever order asked.
TEST_F(ResultCacheTest, EveryResultThatRestsOnALibraryThatChangedIsInspectedAgain) {
  {
    ResultCache cache = Open();
    KeepAll(cache, {Inspected("A", "5A3B1E01-4444-4555-8666-777788889900"),
                    Inspected("C", "5A3B1E03-4444-4555-8666-777788889900")});
  }
  const auto served = [&](const std::vector<std::string>& names) {
    std::size_t count = 0;
    for (const auto& entry : Open().Find(Asked(names), ResultCache::Detail::Verdict))
      count += entry.has_value();
    return count;
  };
  EXPECT_EQ(served({"A", "C"}), 2u);
  files_.now[kLibrary].changedNanoseconds = 1;
  EXPECT_EQ(served({"A", "C"}), 0u);
  EXPECT_EQ(served({"C", "A"}), 0u);
  files_.now[kLibrary].changedNanoseconds = 0;
  EXPECT_EQ(served({"C", "A"}), 2u);
}

TEST_F(ResultCacheTest, ASectionIsAsTheWritersWroteItForTheReportCached) {
  const ModuleReport inspected = Inspected("A", "5A3B1E01-4444-4555-8666-777788889900");
  {
    ResultCache cache = Open();
    KeepAll(cache, {inspected, Failed("B")});
  }
  ResultCache cache = Open();
  cache.Find(Asked({"A", "B"}), ResultCache::Detail::Verdict);
  for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Json})
    for (const ModuleReport& report : {inspected, Failed("B")}) {
      const std::optional<ModuleSection> section = cache.Section(report.file, format);
      ASSERT_TRUE(section);
      const ModuleSection written = WriteModuleSection(format, Cached(report));
      EXPECT_EQ(section->before, written.before);
      EXPECT_EQ(section->after, written.after);
    }
  // Nothing of a file that was not served.
  EXPECT_FALSE(cache.Section("/modules/libC.so", ReportFormat::Text));
}

// Sections are read in the order served, which a run asks them in; asked
// in another, each is still its own file's.
TEST_F(ResultCacheTest, ASectionIsItsOwnFilesInWhateverOrderAsked) {
  const std::vector<ModuleReport> inspected = {
      Inspected("A", "5A3B1E01-4444-4555-8666-777788889900"),
      Inspected("B", "5A3B1E02-4444-4555-8666-777788889900"),
      Inspected("C", "5A3B1E03-4444-4555-8666-777788889900")};
  {
    ResultCache cache = Open();
    KeepAll(cache, inspected);
  }
  ResultCache cache = Open();
  cache.Find(Asked({"A", "B", "C"}), ResultCache::Detail::Verdict);
  for (const std::size_t at : {2, 0, 1, 1}) {
    SCOPED_TRACE(inspected[at].name);
    const std::optional<ModuleSection> section =
        cache.Section(inspected[at].file, ReportFormat::Json);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->before,
              WriteModuleSection(ReportFormat::Json, Cached(inspected[at])).before);
  }
}

// A warm --find reads the rows that answer it: by name, or by identifier in
// any form, of the modules' own tables, of the results served.
TEST_F(ResultCacheTest, RegisteringGivesTheRegistrationsThatAnswerAQuery) {
  const std::string shared = "5A3B1E01-4444-4555-8666-777788889900";
  {
    ResultCache cache = Open();
    KeepAll(cache, {Inspected("A", shared), Inspected("B", "5A3B1E02-4444-4555-8666-777788889900"),
                    Inspected("C", shared)});
  }
  ResultCache cache = Open();
  cache.Find(Asked({"A", "B"}), ResultCache::Detail::Verdict);
  const auto answering = [&](const std::string& query) {
    std::vector<std::string> found;
    for (const auto& [file, tables] : cache.Registering(query)) {
      ModuleReport report;
      report.name = file;
      report.tables = tables;
      for (const Registration& registration : FindRegistrations({report}, query))
        found.push_back(file + " " + registration.interfaceName);
    }
    return found;
  };
  EXPECT_EQ(answering("QORIA"), std::vector<std::string>{"/modules/libA.so QORIA"});
  EXPECT_EQ(answering("{5a3b1e01-4444-4555-8666-777788889900}"),
            std::vector<std::string>{"/modules/libA.so QORIA"});
  EXPECT_EQ(answering("QORIOther"),
            (std::vector<std::string>{"/modules/libA.so QORIOther", "/modules/libB.so QORIOther"}));
  // A library loaded with a module registers for itself, not for it.
  EXPECT_TRUE(answering("QORIBy").empty());
}

// Writing a result replaces the rows of its file under its key, and
// nothing else.
TEST_F(ResultCacheTest, AResultTakesThePlaceOfItsOwnRowsAlone) {
  {
    ResultCache cache = Open();
    KeepAll(cache, {Inspected("A", "5A3B1E01-4444-4555-8666-777788889900"), Failed("B")});
  }
  {
    ResultCache cache = Open("another key");
    KeepAll(cache, {Failed("A")});
  }
  const std::int64_t b = Number("SELECT id FROM results WHERE file = '/modules/libB.so'");
  const std::int64_t elsewhere = Number(
      "SELECT r.id FROM results r JOIN environments e ON e.id = r.environment WHERE e.key = "
      "'another key'");
  {
    ResultCache cache = Open();
    KeepAll(cache, {Failed("A")});
  }
  EXPECT_EQ(Number("SELECT id FROM results WHERE file = '/modules/libB.so'"), b);
  EXPECT_EQ(Number("SELECT r.id FROM results r JOIN environments e ON e.id = r.environment "
                   "WHERE e.key = 'another key'"),
            elsewhere);
  EXPECT_EQ(Number("SELECT count(*) FROM results WHERE file = '/modules/libA.so'"), 2);
  // The registrations and sections of the result replaced went with it.
  EXPECT_EQ(Number("SELECT count(*) FROM registrations"), 0);
  EXPECT_EQ(Number("SELECT count(*) FROM texts"), 3);
  ResultCache cache = Open();
  const auto found = cache.Find(Asked({"A"}), ResultCache::Detail::Verdict);
  ASSERT_TRUE(found[0] && found[0]->report);
  EXPECT_TRUE(found[0]->report->failure);
}

// A file is compared first with the tables as written down, and only one
// that differs pays for SQLite's own: the two must agree.
TEST(ResultCacheSchemaTest, TheTablesAFileIsComparedWithAreThoseThatSQLiteMakes) {
  EXPECT_TRUE(CacheSchemaIsAsWritten());
}

// Once a day that an environment is used, the file is tidied: environments
// unused for kDaysAnEnvironmentIsKept days go with their results, as do the
// results of files that are gone and the libraries nothing rests on.
TEST_F(ResultCacheTest, AnEnvironmentUnusedForAMonthGoesOnTheNextDayItsFileIsUsed) {
  for (const char* key : {"old", "recent", "current"}) {
    ResultCache cache = Open(key);
    KeepAll(cache, {Inspected("A", "5A3B1E01-4444-4555-8666-777788889900"), Failed("B")});
  }
  const std::int64_t today = std::chrono::duration_cast<std::chrono::hours>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count() /
                             24;
  Sql("UPDATE environments SET lastUsedDay = " +
      std::to_string(today - kDaysAnEnvironmentIsKept - 1) + " WHERE key = 'old'");
  Sql("UPDATE environments SET lastUsedDay = " + std::to_string(today - kDaysAnEnvironmentIsKept) +
      " WHERE key = 'recent'");
  Sql("UPDATE environments SET lastUsedDay = " + std::to_string(today - 1) +
      " WHERE key = 'current'");
  files_.now.erase("/modules/libB.so");
  ResultCache cache = Open("current");
  EXPECT_EQ(Number("SELECT count(*) FROM environments WHERE key = 'old'"), 0);
  EXPECT_EQ(Number("SELECT count(*) FROM environments WHERE key = 'recent'"), 1);
  EXPECT_EQ(Number("SELECT lastUsedDay FROM environments WHERE key = 'current'"), today);
  EXPECT_EQ(Number("SELECT count(*) FROM results"), 3);  // recent's two, current's A
  EXPECT_EQ(Number("SELECT count(*) FROM texts"), 3);
  // A warm run of the same day reads and writes nothing more.
  Sql("UPDATE results SET file = '/modules/libB.so' WHERE id = (SELECT max(id) FROM results)");
  { ResultCache again = Open("current"); }
  EXPECT_EQ(Number("SELECT count(*) FROM results"), 3);
}

}  // namespace
