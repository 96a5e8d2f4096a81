#ifndef CacheStorage_h
#define CacheStorage_h

// What the result cache asks of the file system: system/posix/ and
// system/windows/CacheStorage.cpp hold the two implementations; the build
// picks the system's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What tells one version of a file from another without reading it: a
// file rewritten or replaced has another size, time or file number, and
// one whose mode or owner changed (chmod, chown), which the modification
// time does not show, has another change time.
struct FileIdentity {
  std::uint64_t device = 0;  // on Windows, the volume's serial number
  std::uint64_t inode = 0;   // on Windows, the file index
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;  // since the system's epoch
  std::int64_t changedNanoseconds = 0;   // the inode's change (on Windows, ChangeTime)
  std::uint32_t mode = 0;                // on Windows, the file's attributes
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds &&
           changedNanoseconds == other.changedNanoseconds && mode == other.mode;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file that `path` names, links followed; nothing when
// there is no such file or it cannot be asked.
std::optional<FileIdentity> IdentityOfFile(const std::string& path);

// The identity of each of `paths`, in their order, as IdentityOfFile tells
// it. The files of one folder, one after another, are asked through that
// folder, opened once: the system then walks each path no further than its
// last name.
std::vector<std::optional<FileIdentity>> IdentitiesOfFiles(const std::vector<std::string>& paths);

// The identity of the open file `native` (a descriptor, or a Windows
// HANDLE): that of the very file read through it, whatever its name names
// since; nothing when it cannot be asked.
std::optional<FileIdentity> IdentityOfOpenFile(std::intptr_t native);

// Why a process of another user could write or replace the cache file
// `path`: the file, or its folder, is another user's (root's aside) or
// its group or others may write it; or a folder above is writable by
// others without being sticky (as /tmp is), so that they could move the
// folders below it. Nothing when no one else can; a file or folder that
// does not exist yet is made for the user alone. On Windows, whose access
// lists this does not read, always nothing.
std::optional<std::string> WhyOthersMayWriteCache(const std::string& path);

// The folder for the user's caches: $XDG_CACHE_HOME when it holds an
// absolute path, else ~/.cache (on Windows %LOCALAPPDATA%); empty when
// there is none.
std::string UserCacheDirectory();

// Makes the cache file `path` when it is missing: its missing folders for
// the user alone (0700), then the file, empty, for the user alone (0600);
// a file that exists is left as it is. Raises SystemError (Refused) when
// it cannot, or when `path` names no regular file.
void PrepareCacheFile(const std::string& path);

#endif
