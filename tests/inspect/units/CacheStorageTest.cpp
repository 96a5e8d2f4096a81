// The identities of files asked many at a time: each as IdentityOfFile
// tells it alone, whatever folders they lie in and in whatever order.

#include "CacheStorage.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a small folder tree, asks for the identities of a mixed list of its paths in one call,
// then compares each answer with that of a single call for the same path.
TEST(CacheStorageTest, FilesAskedTogetherAreEachAsAskedAlone) {
  const fs::path folder = FreshFolder("identities");
  fs::create_directory(folder / "one");
  // Its name begins with that of the folder "one", so matching folders by bare prefix would
  // confuse the two.
  fs::create_directory(folder / "one-more");
  WriteBytes(folder / "one" / "a", "a");
  WriteBytes(folder / "one" / "b", "bb");
  WriteBytes(folder / "one-more" / "a", "ccc");
  std::vector<std::string> paths = {
      (folder / "one" / "a").string(),      (folder / "one-more" / "a").string(),
      (folder / "one" / "b").string(),      (folder / "one" / "missing").string(),
      (folder / "nowhere" / "a").string(),  (folder / "one").string(),
      (folder / "one-more" / "a").string(),
  };
  // Added last, so the fixed indices below hold with or without the link.
  if (MakeLinkAt(folder / "one" / "link", "b")) paths.push_back((folder / "one" / "link").string());
  const std::vector<std::optional<FileIdentity>> together = IdentitiesOfFiles(paths);
  ASSERT_EQ(together.size(), paths.size());
  for (std::size_t at = 0; at < paths.size(); ++at) {
    SCOPED_TRACE(paths[at]);
    const std::optional<FileIdentity> alone = IdentityOfFile(paths[at]);
    ASSERT_EQ(together[at].has_value(), alone.has_value());
    if (alone) {
      EXPECT_TRUE(*together[at] == *alone);
    }
  }
  // Agreement alone would also pass if both calls wrongly found the missing paths.
  EXPECT_FALSE(together[3]);
  EXPECT_FALSE(together[4]);
  // Both are named "a", but hold 1 and 3 bytes.
  EXPECT_NE(together[0]->size, together[1]->size);
}

}  // namespace
