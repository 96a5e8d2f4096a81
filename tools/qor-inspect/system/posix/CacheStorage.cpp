/*
 * Answers questions about files with stat calls and makes the cache file. The identity functions
 * differ only in how they reach a file, by path, through its folder's descriptor or through an
 * open descriptor, and share one conversion, so that their results compare equal for an unchanged
 * file. The check of who may write the cache changes nothing on disk and gives its finding as
 * text, whereas preparing the file raises SystemError when a step fails.
 */
#include "CacheStorage.h"

#include "Descriptors.h"
#include "SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Takes the cause from errno, so it must be called before anything else can overwrite that.
[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + std::strerror(errno));
}

// Recurses to the nearest folder that exists, then makes the missing ones from the top down. An
// empty path, the parent of a bare file name, ends it too. EEXIST is accepted because another
// process may make the folder between the test and mkdir.
void MakeFolders(const fs::path& folder) {
  std::error_code error;
  if (folder.empty() || fs::is_directory(folder, error)) return;
  MakeFolders(folder.parent_path());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    Fail("cannot make the folder " + folder.string());
}

}  // namespace

std::optional<std::string> WhyOthersMayWriteCache(const std::string& path) {
  const uid_t user = geteuid();
  const auto owner = [&](const struct stat& status) {
    return status.st_uid == user || status.st_uid == 0;
  };
  constexpr mode_t othersWrite = S_IWGRP | S_IWOTH;
  struct stat status {};
  // Absolute, so that the climb by parent_path ends at the root.
  const fs::path file = fs::absolute(path).lexically_normal();
  // lstat judges a symbolic link itself, which is then refused as no regular file. A missing file
  // goes on to the folder checks.
  if (lstat(file.c_str(), &status) == 0 &&
      (!S_ISREG(status.st_mode) || status.st_uid != user || (status.st_mode & othersWrite)))
    return file.string() + " is not a file of this user's alone";
  // Stays true past folders that do not exist: for /tmp/a/cache without /tmp/a, /tmp counts as the
  // cache's own folder, and its sticky bit does not excuse it.
  bool first = true;
  for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
    if (stat(folder.c_str(), &status) == 0) {
      // Others may make the cache's files in its own folder, sticky or not.
      const bool open = (status.st_mode & othersWrite) && (first || !(status.st_mode & S_ISVTX));
      if (!owner(status) || open) return "others may write " + folder.string();
      first = false;
    }
    if (folder == folder.root_path()) return std::nullopt;
  }
}

namespace {

FileIdentity IdentityOfStatus(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = static_cast<std::uint64_t>(status.st_size);
  identity.modifiedNanoseconds =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  identity.changedNanoseconds =
      static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  identity.mode = static_cast<std::uint32_t>(status.st_mode);
  return identity;
}

}  // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}

std::vector<std::optional<FileIdentity>> IdentitiesOfFiles(const std::vector<std::string>& paths) {
  std::vector<std::optional<FileIdentity>> identities;
  identities.reserve(paths.size());
  std::string folderName;
  int folder = -1;
  // Refers to the variable, not a copy, so it closes whichever folder is open last, also when an
  // exception leaves the loop.
  const struct Closing {
    const int& descriptor;
    ~Closing() {
      if (descriptor >= 0) close(descriptor);
    }
  } closing{folder};
  for (const std::string& path : paths) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
      identities.push_back(IdentityOfFile(path));
      continue;
    }
    // For "/a/b/x" slash is 4 and the folder "/a/b". For "/x" the folder's name is empty, as it is
    // at the start, so only the descriptor tells that none is open yet.
    if (folder < 0 || folderName.size() != slash || path.compare(0, slash, folderName) != 0) {
      if (folder >= 0) close(folder);
      folderName.assign(path, 0, slash);
      // The folder only as a place to look names up in: nothing of it is
      // read. One that cannot be opened so has its files asked by path.
      folder = open(slash == 0 ? "/" : folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    struct stat status {};
    if (folder < 0)
      identities.push_back(IdentityOfFile(path));
    else if (fstatat(folder, path.c_str() + slash + 1, &status, 0) == 0)
      identities.emplace_back(IdentityOfStatus(status));
    else
      identities.emplace_back(std::nullopt);
  }
  return identities;
}

std::optional<FileIdentity> IdentityOfOpenFile(std::intptr_t native) {
  struct stat status {};
  if (fstat(static_cast<int>(native), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}

std::string UserCacheDirectory() {
  // An unset, empty or relative value is passed over.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return (fs::path(home) / ".cache").string();
  return std::string();
}

void PrepareCacheFile(const std::string& path) {
  MakeFolders(fs::path(path).parent_path());
  // Without blocking, should the name be a FIFO's.
  const Descriptor file(
      open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
  if (file.Get() < 0) Fail("cannot open " + path);
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    // A successful fstat sets no errno, and Fail would add the words of a stale one.
    errno = EINVAL;
    Fail(path + " is not a regular file");
  }
}
