// The platform's module loader: over a module of one entry, and over module
// objects whose table range it must refuse before it walks it.

#include "QORModuleLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// Finds the fixture by file name alone, whatever its directory, and returns a copy of its record,
// so the test can go on reading it while the loader's list changes. Empty when the module is not
// loaded.
std::optional<QORModuleRecord> FixtureRecord() {
  for (const QORModuleRecord& record : QORModuleLoader::Modules())
    if (std::filesystem::path(record.file).filename() == ONE_ENTRY_MODULE_NAME) return record;
  return std::nullopt;
}

TEST(ModuleLoaderTest, RunsATableOnceUnlessAskedAgainAndForgetsTheModuleAtUnload) {
  std::string error;
  void* const handle = QORModuleLoader::Load(ONE_ENTRY_MODULE_PATH, error);
  ASSERT_NE(handle, nullptr) << error;
  const std::optional<QORModuleRecord> loaded = FixtureRecord();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->registered);
  ASSERT_EQ(loaded->registrations.size(), 1u);
  // The table's one function stands at first[1], one slot past the start of the range, and the
  // record keeps it together with the value it returned.
  EXPECT_EQ(loaded->registrations[0].function, loaded->first[1]);
  EXPECT_EQ(loaded->registrations[0].returned, loaded->module);

  // Load has already run the table, so a general run finds nothing left to do and returns 0.
  // Naming the module runs its table again regardless, hence 1.
  EXPECT_EQ(QORModuleLoader::RunRegistrations(), 0);
  EXPECT_EQ(QORModuleLoader::RunRegistrationsOf(loaded->module), 1);

  EXPECT_TRUE(QORModuleLoader::Unload(handle));
  EXPECT_FALSE(FixtureRecord());
}

struct RangeCase {
  const char* what;
  const char* library;
  const char* problem;
};

TEST(ModuleLoaderTest, LoadRefusesAModuleWhoseTableRangeCannotBeWalked) {
  const RangeCase cases[] = {
      {"null", NULL_TABLE_MODULE, "module object refused: its table range is null"},
      {"reversed", REVERSED_TABLE_MODULE,
       "module object refused: its table range is reversed: its last entry comes before its "
       "first"},
      {"beyond the library", ABSURD_TABLE_MODULE,
       "module object refused: its table range is absurd: its ends do not lie in one loaded "
       "library"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Other modules may be loaded already, so the count is compared with what it was before, not
    // with zero.
    const std::size_t known = QORModuleLoader::Modules().size();
    std::string error;
    EXPECT_EQ(QORModuleLoader::Load(c.library, error), nullptr);
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    // The message names the library.
    const std::string file =
        std::string(c.library).substr(std::string(c.library).find_last_of("/\\") + 1);
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_EQ(QORModuleLoader::Modules().size(), known);
  }
}

// A module object that no Load constructed: never entered, and an explicit
// run of its table calls nothing.
TEST(ModuleLoaderTest, ARefusedRangeIsNeverWalked) {
  static const QOROMRegistrationFunction table[2] = {nullptr, nullptr};
  // Both ends null, ends in the wrong order, and only the first end null while the last points
  // into a real table: each has to be refused by itself.
  const QOROMModuleInfo ranges[] = {
      {nullptr, nullptr}, {&table[1], &table[0]}, {nullptr, &table[1]}};
  for (const QOROMModuleInfo& range : ranges) {
    const std::size_t known = QORModuleLoader::Modules().size();
    QOROMModule module(range);
    EXPECT_EQ(QORModuleLoader::Modules().size(), known);
    EXPECT_EQ(QORModuleLoader::RunRegistrationsOf(&module), 0);
  }
}

}  // namespace
