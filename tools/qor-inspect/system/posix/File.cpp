/*
 * Opens a module's file once, checks that it is a regular file, and keeps the descriptor, so that
 * later reads get the file that was checked even if its path has been replaced. An inspection's
 * child finds its file at kModuleFileDescriptor instead, and reads it or names it for loading from
 * there. Read errors travel inside as FileError without a path; the callers put the path in front
 * and raise SystemError.
 */
#include "File.h"

#include "Descriptors.h"
#include "SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Raised by the reading of a file, with the problem.
class FileError {
public:
  explicit FileError(std::string what) : what_(std::move(what)) {}
  const std::string& What() const { return what_; }

private:
  std::string what_;
};

// Reads at most `size` bytes, so growth after the caller's fstat is ignored. pread takes its
// offset from `done` and leaves the descriptor's own position alone, so repeated reads start at 0,
// also where a fork shares the descriptor.
std::string ReadAll(int descriptor, std::size_t size) {
  std::string content(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count =
        pread(descriptor, content.data() + done, size - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw FileError(std::string("cannot be read: ") + std::strerror(errno));
    if (count == 0) break;  // shrunk meanwhile: what there is gets checked
    done += static_cast<std::size_t>(count);
  }
  content.resize(done);
  return content;
}

}  // namespace

ModuleFile::ModuleFile(const std::string& path) : path_(path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    // ENOTDIR means that a part of the path before the last is no folder, so there is no such file
    // either.
    if (errno == ENOENT || errno == ENOTDIR)
      throw SystemError(SystemError::Kind::NotFound, "no file " + path);
    throw SystemError(SystemError::Kind::Refused,
                      path + " cannot be read: " + std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
  // Without blocking, should the file have been swapped for a FIFO since;
  // the descriptor is checked again, and is what counts from here on.
  Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0)
    throw SystemError(SystemError::Kind::Refused,
                      path + " cannot be opened: " + std::strerror(errno));
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
  // Ownership passes only after the last check; until then a throw leaves the closing to `file`.
  native_ = file.Release();
}

ModuleFile::~ModuleFile() {
  if (native_ >= 0) close(static_cast<int>(native_));
}

ModuleFile::ModuleFile(ModuleFile&& other) noexcept
    : path_(std::move(other.path_)), native_(other.native_) {
  // -1 marks the moved-from object as owning nothing, so the descriptor is closed once.
  other.native_ = -1;
}

std::string ModuleFile::Read() const {
  const int descriptor = static_cast<int>(native_);
  struct stat status {};
  try {
    if (fstat(descriptor, &status) != 0)
      throw FileError(std::string("cannot be read: ") + std::strerror(errno));
    return ReadAll(descriptor, static_cast<std::size_t>(status.st_size));
  } catch (const FileError& error) {
    throw SystemError(SystemError::Kind::Refused, path_ + " " + error.What());
  }
}

// The temporary ModuleFile lives until the end of this expression, so its descriptor is closed
// after the content has been read.
std::string ReadModuleFile(const std::string& path) { return ModuleFile(path).Read(); }

namespace {

// The handed-over descriptor, checked: it must be open and a regular file.
void CheckHandedOver(const std::string& path) {
  struct stat status {};
  if (fstat(kModuleFileDescriptor, &status) != 0 || !S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused,
                      path + ": the inspection was handed no module file");
}

}  // namespace

// Gives a name for the open descriptor rather than for `path`, which serves the error message
// alone: loading "/proc/self/fd/4" reaches the handed-over file whatever `path` names by now.
std::string HandedOverFileToLoad(const std::string& path) {
  CheckHandedOver(path);
  return "/proc/self/fd/" + std::to_string(kModuleFileDescriptor);
}

std::string ReadHandedOverFile(const std::string& path) {
  CheckHandedOver(path);
  struct stat status {};
  fstat(kModuleFileDescriptor, &status);
  try {
    return ReadAll(kModuleFileDescriptor, static_cast<std::size_t>(status.st_size));
  } catch (const FileError& error) {
    throw SystemError(SystemError::Kind::Refused, path + " " + error.What());
  }
}
