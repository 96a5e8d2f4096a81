#include "Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

std::string CannotBeRead(int error) {
  return std::string("cannot be read: ") + std::strerror(error);
}

// What a file of `mode` is, after "is ".
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::optional<std::string> ProblemOfMode(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  return std::string("is ") + KindOf(mode);
}

// The problem of the symbolic link `name` in the folder `folder`, as what
// it leads to.
std::optional<std::string> ProblemOfLink(int folder, const char* name) {
  struct stat target {};
  if (fstatat(folder, name, &target, 0) == 0)
    return S_ISREG(target.st_mode)
               ? std::nullopt
               : std::optional<std::string>(std::string("is a symbolic link to ") +
                                            KindOf(target.st_mode));
  if (errno == ENOENT || errno == ENOTDIR) return "is a dangling symbolic link";
  if (errno == ELOOP) return "is a loop of symbolic links";
  return CannotBeRead(errno);
}

// The entry's problem, from the type that the folder itself records where
// it records one: a regular file then costs no call.
std::optional<std::string> ProblemOfEntry(int folder, const char* name, unsigned char type) {
  switch (type) {
    case DT_REG:
      return std::nullopt;
    case DT_LNK:
      return ProblemOfLink(folder, name);
    case DT_UNKNOWN:
      break;
    default:
      return ProblemOfMode(DTTOIF(type));
  }
  struct stat entry {};
  if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return CannotBeRead(errno);
  return S_ISLNK(entry.st_mode) ? ProblemOfLink(folder, name) : ProblemOfMode(entry.st_mode);
}

std::string ProblemOfFolder(int error) {
  switch (error) {
    case ENOENT:
      return "does not exist";
    case ENOTDIR:
      return "is not a folder";
    default:
      return CannotBeRead(error);
  }
}

// Closes the folder on every path.
struct FolderStream {
  DIR* stream;
  ~FolderStream() {
    if (stream) closedir(stream);
  }
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;
};

}  // namespace

FolderContent ReadFolder(const std::string& folder,
                         const std::function<bool(const std::string& name)>& wanted) {
  FolderContent content;
  // opendir opens without blocking, and only a folder.
  const FolderStream opened{opendir(folder.c_str())};
  if (!opened.stream) {
    content.problem = ProblemOfFolder(errno);
    return content;
  }
  const int descriptor = dirfd(opened.stream);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(opened.stream);
    if (!entry) {
      if (errno != 0) content.problem = CannotBeRead(errno);
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !wanted(name)) continue;
    std::optional<std::string> problem = ProblemOfEntry(descriptor, entry->d_name, entry->d_type);
    content.entries.push_back({std::move(name), std::move(problem)});
  }
  return content;
}
