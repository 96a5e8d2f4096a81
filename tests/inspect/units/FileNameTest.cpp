// The names that the search takes for a module's files, and their ranks.

#include "FileName.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct RankCase {
  const char* fileName;
  std::optional<std::uint64_t> rank;
  const char* module;  // ModuleNameOfFile, where it is one
};

#ifdef _WIN32
const RankCase kCases[] = {
    {"Brenmod.dll", 0, "Brenmod"},
    {"Brenmod.DLL", 0, "Brenmod"},
    {"libBrenmod.so", std::nullopt, nullptr},
    {".dll", std::nullopt, nullptr},
    {"a..b.dll", std::nullopt, nullptr},
};
#else
constexpr std::uint64_t kDevelopment = 1'000'000'000;
const RankCase kCases[] = {
    {"libBrenmod.so", kDevelopment, "Brenmod"},
    {"libBrenmod.so.1", 1, "Brenmod"},
    {"libBrenmod.so.12", 12, "Brenmod"},
    {"libBrenmod.so.999999999", 999'999'999, "Brenmod"},
    {"libgstreamer-1.0.so.0", 0, "gstreamer-1.0"},
    // Ten digits are no major; a full version is not the SONAME.
    {"libBrenmod.so.1234567890", std::nullopt, nullptr},
    {"libBrenmod.so.1.0.0", std::nullopt, nullptr},
    {"libBrenmod.so.", std::nullopt, nullptr},
    {"libBrenmod.so.x", std::nullopt, nullptr},
    {"Brenmod.so", std::nullopt, nullptr},
    {"libBrenmod.a", std::nullopt, nullptr},
    {"lib.so", std::nullopt, nullptr},
    {"lib...so", std::nullopt, nullptr},
};
#endif

TEST(FileNameTest, EachFileNameHasTheRankOfItsKind) {
  for (const RankCase& c : kCases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(ModuleFileRank(c.fileName), c.rank);
    if (c.module) {
      EXPECT_EQ(ModuleNameOfFile(c.fileName), c.module);
    }
  }
}

TEST(FileNameTest, NamesAreComparedAsTheSystemComparesFileNames) {
#ifdef _WIN32
  EXPECT_EQ(ModuleNameKey("BrenMod"), ModuleNameKey("brenmod"));
#else
  EXPECT_NE(ModuleNameKey("BrenMod"), ModuleNameKey("brenmod"));
#endif
  EXPECT_EQ(ModuleNameKey("Brenmod"), ModuleNameKey("Brenmod"));
}

}  // namespace
