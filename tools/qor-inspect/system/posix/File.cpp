#include "File.h"

#include "Descriptors.h"
#include "SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Strerror() { return std::strerror(errno); }

// The size of the regular file open as `descriptor`; raises SystemError
// (Refused) when it is none.
std::uint64_t SizeOfRegularFile(int descriptor, const std::string& path) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused, path, "is not a regular file");
  return static_cast<std::uint64_t>(status.st_size);
}

// In the child: the handed-over descriptor must be open and a regular file.
void CheckHandedOver(const std::string& path) {
  struct stat status {};
  if (fstat(kModuleFileDescriptor, &status) != 0 || !S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused,
                      path + ": the inspection was handed no module file");
}

}  // namespace

ModuleFile::ModuleFile(std::string path, std::intptr_t native, std::uint64_t size)
    : path_(std::move(path)), native_(native), size_(size) {}

ModuleFile::ModuleFile(const std::string& path) : path_(path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw SystemError(SystemError::Kind::NotFound, "no file " + path);
    throw SystemError(SystemError::Kind::Refused, path, "cannot be read: " + Strerror());
  }
  if (!S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused, path, "is not a regular file");
  // Without blocking, should the file have been swapped for a FIFO since;
  // the descriptor is checked again, and is what counts from here on.
  Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0)
    throw SystemError(SystemError::Kind::Refused, path, "cannot be opened: " + Strerror());
  size_ = SizeOfRegularFile(file.Get(), path);
  native_ = file.Release();
}

ModuleFile ModuleFile::HandedOver(const std::string& path) {
  CheckHandedOver(path);
  // A descriptor of its own, so that closing it leaves the one that the
  // loader is given.
  Descriptor file(fcntl(kModuleFileDescriptor, F_DUPFD_CLOEXEC, kModuleFileDescriptor + 1));
  if (file.Get() < 0)
    throw SystemError(SystemError::Kind::Refused, path, "cannot be opened: " + Strerror());
  const std::uint64_t size = SizeOfRegularFile(file.Get(), path);
  return ModuleFile(path, file.Release(), size);
}

ModuleFile::~ModuleFile() {
  if (native_ >= 0) close(static_cast<int>(native_));
}

ModuleFile::ModuleFile(ModuleFile&& other) noexcept
    : path_(std::move(other.path_)), native_(other.native_), size_(other.size_) {
  other.native_ = -1;
}

void ModuleFile::ReadAt(std::uint64_t offset, std::size_t size, void* into) const {
  auto* bytes = static_cast<char*>(into);
  for (std::size_t done = 0; done < size;) {
    const ssize_t count = pread(static_cast<int>(native_), bytes + done, size - done,
                                static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0)
      throw SystemError(SystemError::Kind::Refused, path_, "cannot be read: " + Strerror());
    if (count == 0)
      throw SystemError(SystemError::Kind::Refused, path_,
                        "cannot be read: it was cut short while it was checked");
    done += static_cast<std::size_t>(count);
  }
}

// Gives a name for the open descriptor rather than for `path`, which serves the error message
// alone: loading "/proc/self/fd/4" reaches the handed-over file whatever `path` names by now.
std::string HandedOverFileToLoad(const std::string& path) {
  CheckHandedOver(path);
  return "/proc/self/fd/" + std::to_string(kModuleFileDescriptor);
}
