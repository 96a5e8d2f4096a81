// What the system layer tells of the libraries of this process: each by
// the file it is, also one that the loader found through a relative folder.

#include "Library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A library found through a relative folder (a RUNPATH of "lib", or a
// relative LD_LIBRARY_PATH) is named by the loader relative to the current
// folder: the cache of results must still ask that very file.
TEST(LibraryTest, ALibraryLoadedThroughARelativeFolderIsNamedByItsFile) {
  const fs::path folder = fs::path(FIXTURE_MODULE_DIR);
  const fs::path before = fs::current_path();
  fs::current_path(folder.parent_path());
  const std::string relative = (folder.filename() / "libMarkerProvider.so").string();
  void* library = dlopen(relative.c_str(), RTLD_NOW | RTLD_LOCAL);
  const std::vector<std::string> files = LoadedLibraryFiles();
  fs::current_path(before);
  ASSERT_NE(library, nullptr) << dlerror();
  const std::string expected = (folder / "libMarkerProvider.so").lexically_normal().string();
  EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
  for (const std::string& file : files) EXPECT_TRUE(fs::path(file).is_absolute()) << file;
}

}  // namespace
