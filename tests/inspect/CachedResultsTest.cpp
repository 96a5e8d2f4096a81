// The run's store over real files: a result is kept under the state of the
// file that its inspection opened, never under another's that the file's
// name named when the run last asked of it.

#include "CachedResults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// `link` names `target` from now on, in one step, as a package manager
// would swap it.
void Point(const fs::path& link, const fs::path& target) {
  const fs::path next = link.string() + ".next";
  fs::remove(next);
  fs::create_symlink(target, next);
  fs::rename(next, link);
}

ModuleReport Sound(const std::string& file) {
  ModuleReport report;
  report.name = "A";
  report.file = file;
  report.markerSymbol = "ORVANTEC_VORTA_INTERNAL_A";
  report.markerAnswer = 1;
  return report;
}

// What `results` serves of `file`, asked as a run asks.
std::optional<ResultStore::Known> FindOne(CachedResults& results, const std::string& file) {
  std::optional<ResultStore::Known> found;
  results.Find({file}, ResultStore::Detail::Verdict,
               [&](std::size_t, ResultStore::Known known) { found = std::move(known); });
  return found;
}

TEST(CachedResultsTest, AResultIsKeptOnlyOfTheFileThatTheRunAskedOf) {
  const fs::path folder = fs::path(testing::TempDir()) / "cached-results";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path bad = folder / "bad.so", good = folder / "good.so", module = folder / "libA.so";
  Write(bad, "the file that the run asks of");
  Write(good, "the file that its inspection opens");
  const std::string store = (folder / "cache.sqlite").string();

  const struct {
    const char* what;
    bool swapped;     // the name names another file while it is inspected
    bool askedAgain;  // and the run asks of it again before it keeps it
    bool kept;
  } cases[] = {{"the same file", false, false, true},
               {"swapped meanwhile", true, false, false},
               {"swapped, then asked again", true, true, true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    fs::remove(store);
    Point(module, bad);
    {
      CachedResults results(store, "key");
      ASSERT_FALSE(FindOne(results, module.string()));
      if (each.swapped) Point(module, good);
      if (each.askedAgain) {
        ASSERT_FALSE(FindOne(results, module.string()));
      }
      results.Keep(module.string(), ResultStore::Known{Sound(module.string())},
                   IdentityOfFile(module.string()));
      results.Save();
    }
    // Named as when the run last asked: what is served must be of that file.
    Point(module, each.askedAgain ? good : bad);
    CachedResults next(store, "key");
    const auto found = FindOne(next, module.string());
    EXPECT_EQ(found.has_value(), each.kept);
    EXPECT_TRUE(next.TakeWarnings().empty());
  }
}

}  // namespace
