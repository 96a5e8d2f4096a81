// A module's file opened once and read in parts.

#include "File.h"
#include "SystemError.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

SystemError OpenError(const fs::path& path) {
  try {
    ModuleFile file(path.string());
  } catch (const SystemError& error) {
    return error;
  }
  ADD_FAILURE() << path << " was opened";
  return SystemError(SystemError::Kind::Refused, "");
}

TEST(ModuleFileTest, OnlyARegularFileIsOpenedAndAFifoDoesNotBlock) {
  const fs::path folder = FreshFolder("module-file");
  const SystemError missing = OpenError(folder / "missing");
  EXPECT_EQ(missing.Cause(), SystemError::Kind::NotFound);
  EXPECT_EQ(std::string(missing.what()), "no file " + (folder / "missing").string());
  const SystemError directory = OpenError(folder);
  EXPECT_EQ(directory.Cause(), SystemError::Kind::Refused);
  EXPECT_EQ(directory.Reason(), "is not a regular file");
  EXPECT_EQ(std::string(directory.what()), folder.string() + " is not a regular file");
  if (MakeFifoAt(folder / "fifo")) {
    EXPECT_EQ(OpenError(folder / "fifo").Reason(), "is not a regular file");
  }
  fs::remove_all(folder);
}

TEST(ModuleFileTest, PartsAreReadWhereAskedAndAFileCutShortIsARefusal) {
  const fs::path path = FreshFolder("module-file-parts") / "file";
  WriteBytes(path, "0123456789");
  const ModuleFile file(path.string());
  EXPECT_EQ(file.Size(), 10u);
  char part[4] = {};
  file.ReadAt(3, 4, part);
  EXPECT_EQ(std::string(part, 4), "3456");
#ifdef _WIN32
  // Nobody may write the file while the tool holds it open.
  EXPECT_THROW(fs::resize_file(path, 5), fs::filesystem_error);
#else
  // Cut short by another writer since it was opened: the part that is
  // gone is a refusal, never a crash or a short read taken for the file.
  fs::resize_file(path, 5);
  try {
    file.ReadAt(3, 4, part);
    ADD_FAILURE() << "a part past the end was read";
  } catch (const SystemError& error) {
    EXPECT_EQ(error.Reason(), "cannot be read: it was cut short while it was checked");
  }
#endif
}

TEST(ModuleFileTest, AFileThatItsModeRefusesCannotBeOpened) {
  if (const char* why = UnreadableFilesCannotBeMade()) GTEST_SKIP() << why;
  const fs::path path = FreshFolder("module-file-locked") / "file";
  WriteBytes(path, "bytes");
  fs::permissions(path, fs::perms::none);
  EXPECT_EXIT(
      {
        DropPrivileges();
        try {
          ModuleFile file(path.string());
        } catch (const SystemError& error) {
          std::fprintf(stderr, "%s\n", error.Reason().c_str());
          std::exit(error.Reason() == "cannot be opened: Permission denied" ? 0 : 1);
        }
        std::exit(2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
