// The module loader validates the table range that a module object
// describes before it walks it.

#include "QORModuleLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
