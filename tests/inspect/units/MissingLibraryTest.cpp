// A loader's refusal for a missing library, said with who needs what, over
// copies of the build's chain of libraries with one left out.

#include "MissingLibrary.h"
#include "ModuleFileCheck.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kNoFile = "cannot open shared object file: No such file or directory";

// Copies of the fixtures `libraries` into the folder `name` alone.
fs::path CopiesOf(const std::string& name, std::initializer_list<const char*> libraries) {
  fs::path folder = FreshFolder(name);
  for (const char* library : libraries)
    fs::copy_file(FixtureLibrary(library), folder / fs::path(FixtureLibrary(library)).filename());
  return folder;
}

std::string Said(const fs::path& module, const char* name, const std::string& missing) {
  return WithMissingLibrary(CheckModuleFile(module.string(), name),
                            "not loadable: " + missing + ": " + kNoFile);
}

TEST(MissingLibraryTest, TheModuleThatNeedsTheLibraryIsNamed) {
  const fs::path module = CopiesOf("missing-own", {"OriginUser"}) / "libOriginUser.so";
  EXPECT_EQ(Said(module, "OriginUser", "libMarkerProvider.so"),
            "not loadable: " + module.string() +
                " needs libMarkerProvider.so, which the loader cannot find (" + kNoFile + ")");
}

TEST(MissingLibraryTest, TheLibraryThatNeedsItIsNamedWhereItIsNotTheModule) {
  const fs::path folder = CopiesOf("missing-deeper", {"DependencyUser", "DependencyMiddle"});
  const fs::path module = folder / "libDependencyUser.so";
  EXPECT_EQ(Said(module, "DependencyUser", "libDependencyLeaf.so"),
            "not loadable: " + module.string() + " needs libDependencyMiddle.so (" +
                (folder / "libDependencyMiddle.so").string() +
                "), which needs libDependencyLeaf.so, which the loader cannot find (" + kNoFile +
                ")");
  // One that no library of the module's names: the module needs it all
  // the same, as the loader says, through a library that the walk missed.
  EXPECT_EQ(Said(module, "DependencyUser", "libElsewhere.so.2"),
            "not loadable: " + module.string() +
                " needs, through one of the libraries it needs, libElsewhere.so.2, which the "
                "loader cannot find (" +
                kNoFile + ")");
}

TEST(MissingLibraryTest, AnyOtherRefusalIsLeftAsTheLoaderSaidIt) {
  const CheckedModuleFile checked = CheckModuleFile(FixtureLibrary("OriginUser"), "OriginUser");
  for (const std::string message : {"not loadable: libX.so: wrong ELF class: ELFCLASS32",
                                    "not loadable: ", ": cannot open shared object file",
                                    "not loadable: : cannot open shared object file"}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(WithMissingLibrary(checked, message), message);
  }
}

}  // namespace
