// Which file a mapping of this process holds, both ways the kernel tells
// it, and the child's proof built on it that the library loaded is the
// file handed over.

#include "Descriptors.h"
#include "Library.h"
#include "MappedFile.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

bool KernelHasMapQuery() {
  utsname name{};
  int major = 0, minor = 0;
  return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
         (major > 6 || (major == 6 && minor >= 11));
}

MappedFileIdentity IdentityOf(const std::string& file) {
  struct stat status {};
  EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
  return {status.st_dev, status.st_ino};
}

void ExpectFile(const std::optional<MappedFileIdentity>& found,
                const MappedFileIdentity& expected) {
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->device, expected.device);
  EXPECT_EQ(found->inode, expected.inode);
}

// Each way that the kernel answers on this system.
std::vector<MapSource> Sources() {
  std::vector<MapSource> sources{MapSource::Maps};
  if (KernelHasMapQuery()) sources.push_back(MapSource::Query);
  return sources;
}

TEST(MappedFileTest, ALibraryAnAnonymousMappingAndNoMappingAreToldApart) {
  // A library of this process, from an address in it, and its file.
  void* library = dlopen(FixtureLibrary("MarkerProvider").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  void* symbol = dlsym(library, "ORVANTEC_VORTA_INTERNAL_ForeignMarker");
  ASSERT_NE(symbol, nullptr);
  const MappedFileIdentity file = IdentityOf(FixtureLibrary("MarkerProvider"));
  // A page of no file, and one unmapped again.
  const long page = sysconf(_SC_PAGESIZE);
  void* anonymous = mmap(nullptr, static_cast<std::size_t>(page) * 3, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(anonymous, MAP_FAILED);
  char* hole = static_cast<char*>(anonymous) + page;
  ASSERT_EQ(munmap(hole, static_cast<std::size_t>(page)), 0);
  for (const MapSource source : Sources()) {
    SCOPED_TRACE(source == MapSource::Query ? "query" : "maps");
    ExpectFile(FileMappedAt(symbol, source), file);
    ExpectFile(FileMappedAt(anonymous, source), MappedFileIdentity{});
    EXPECT_FALSE(FileMappedAt(hole, source).has_value());
  }
  ExpectFile(FileMappedAt(symbol), file);
  EXPECT_FALSE(FileMappedAt(hole).has_value());
  munmap(anonymous, static_cast<std::size_t>(page) * 3);
  dlclose(library);
}

// The descriptor of the handed-over file, as a child has it, for the
// length of a test; whatever this process held there is given back.
class HandedOver {
public:
  explicit HandedOver(const std::string& file)
      : saved_(fcntl(kModuleFileDescriptor, F_DUPFD_CLOEXEC, 10)) {
    const int opened = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(opened, 0) << file;
    EXPECT_EQ(dup2(opened, kModuleFileDescriptor), kModuleFileDescriptor);
    if (opened != kModuleFileDescriptor) close(opened);
  }
  ~HandedOver() {
    if (saved_ >= 0) {
      dup2(saved_, kModuleFileDescriptor);
      close(saved_);
    } else {
      close(kModuleFileDescriptor);
    }
  }
  HandedOver(const HandedOver&) = delete;
  HandedOver& operator=(const HandedOver&) = delete;

private:
  int saved_;
};

TEST(MappedFileTest, TheLibraryLoadedIsTheHandedOverFileOrNot) {
  const std::string provider = FixtureLibrary("MarkerProvider");
  void* library = dlopen(provider.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  {
    const HandedOver same(provider);
    EXPECT_TRUE(IsHandedOverLibrary(library));
  }
  {
    // Another file: what the loader gives for a name it already holds.
    const HandedOver other(UNIT_BRENMOD_FILE);
    EXPECT_FALSE(IsHandedOverLibrary(library));
  }
  dlclose(library);
}

}  // namespace
