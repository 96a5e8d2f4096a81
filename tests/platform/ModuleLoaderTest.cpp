// The platform's module loader over a module of one entry.

#include "QORModuleLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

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
  EXPECT_EQ(loaded->registrations[0].function, loaded->first[1]);
  EXPECT_EQ(loaded->registrations[0].returned, loaded->module);

  EXPECT_EQ(QORModuleLoader::RunRegistrations(), 0);
  EXPECT_EQ(QORModuleLoader::RunRegistrationsOf(loaded->module), 1);

  EXPECT_TRUE(QORModuleLoader::Unload(handle));
  EXPECT_FALSE(FixtureRecord());
}

}  // namespace
