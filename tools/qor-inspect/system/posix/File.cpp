#include "File.h"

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

class Descriptor {
public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }

private:
  int descriptor_;
};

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

std::string ReadModuleFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw SystemError(SystemError::Kind::NotFound, "no file " + path);
    throw SystemError(SystemError::Kind::Refused,
                      path + " cannot be read: " + std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode))
    throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
  try {
    // Without blocking, should the file have been swapped for a FIFO
    // since; the descriptor is checked again.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) throw FileError(std::string("cannot be opened: ") + std::strerror(errno));
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
      throw FileError("is not a regular file");
    return ReadAll(file.Get(), static_cast<std::size_t>(status.st_size));
  } catch (const FileError& error) {
    throw SystemError(SystemError::Kind::Refused, path + " " + error.What());
  }
}
