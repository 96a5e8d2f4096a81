/*
 * Tells files apart by what the system records of them and readies the cache's file for use. A
 * path is opened for its metadata, and the open handle then yields volume, index, size, times and
 * attributes; the list form repeats this path by path. A file that cannot be opened or queried
 * gives no identity rather than an error, while a cache file that cannot be opened raises
 * SystemError.
 */
#include "CacheStorage.h"

#include "SystemError.h"
#include "WindowsError.h"
#include "WindowsProcess.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Reads the calling thread's last error, so no other system call may come between the failure and
// this.
[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + WindowsErrorText(GetLastError()));
}

// Others may go on reading, writing, renaming and deleting a file while a handle opened here
// exists.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A failure is dropped here: in PrepareCacheFile the open that follows fails then, and reports it.
void MakeFolders(const fs::path& folder) {
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
}

}  // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
  // Access 0 asks for metadata alone, so a file whose content cannot be read may still be
  // identified. Backup semantics let a folder be opened too.
  const OwnedHandle file(CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return std::nullopt;
  return IdentityOfOpenFile(reinterpret_cast<std::intptr_t>(file.Get()));
}

std::optional<FileIdentity> IdentityOfOpenFile(std::intptr_t native) {
  const HANDLE file = reinterpret_cast<HANDLE>(native);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  // The index comes in two 32-bit halves: high 1 and low 5 make 4294967301.
  identity.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  identity.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  const std::uint64_t ticks = (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                              information.ftLastWriteTime.dwLowDateTime;
  identity.modifiedNanoseconds = static_cast<std::int64_t>(ticks) * 100;  // 100 ns since 1601
  identity.mode = information.dwFileAttributes;
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    identity.changedNanoseconds = basic.ChangeTime.QuadPart * 100;
  return identity;
}

std::vector<std::optional<FileIdentity>> IdentitiesOfFiles(const std::vector<std::string>& paths) {
  std::vector<std::optional<FileIdentity>> identities;
  identities.reserve(paths.size());
  for (const std::string& path : paths) identities.push_back(IdentityOfFile(path));
  return identities;
}

std::string UserCacheDirectory() {
  if (const char* local = std::getenv("LOCALAPPDATA"); local && local[0]) return local;
  return std::string();
}

// OPEN_ALWAYS makes an empty file when there is none and keeps the content of one that exists.
void PrepareCacheFile(const std::string& path) {
  MakeFolders(fs::path(path).parent_path());
  const OwnedHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
}

std::optional<std::string> WhyOthersMayWriteCache(const std::string&) { return std::nullopt; }
