#include "CacheStorage.h"

#include "SystemError.h"
#include "WindowsError.h"
#include "WindowsProcess.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + WindowsErrorText(GetLastError()));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void MakeFolders(const fs::path& folder) {
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
}

}  // namespace

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
  const OwnedHandle file(CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (file.Get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.Get(), &information))
    return std::nullopt;
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  identity.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  const std::uint64_t ticks = (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                              information.ftLastWriteTime.dwLowDateTime;
  identity.modifiedNanoseconds = static_cast<std::int64_t>(ticks) * 100;  // 100 ns since 1601
  identity.mode = information.dwFileAttributes;
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic))
    identity.changedNanoseconds = basic.ChangeTime.QuadPart * 100;
  return identity;
}

std::string UserCacheDirectory() {
  if (const char* local = std::getenv("LOCALAPPDATA"); local && local[0]) return local;
  return std::string();
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
  const OwnedHandle file(CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    Fail(path + " cannot be opened");
  }
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
    SetLastError(ERROR_BAD_FILE_TYPE);
    Fail(path + " is not a regular file");
  }
  std::string content;
  char buffer[65536];
  std::size_t done = 0;
  while (done <= limit) {
    DWORD count = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr))
      Fail(path + " cannot be read");
    if (count == 0) break;
    content.append(buffer, std::min<std::size_t>(count, limit + 1 - done));
    done = content.size();
  }
  if (done > limit) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    Fail(path + " is longer than " + std::to_string(limit) + " bytes");
  }
  return content;
}

void PutFileInPlace(const std::string& path, const std::string& content) {
  MakeFolders(fs::path(path).parent_path());
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".new";
  {
    const OwnedHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) Fail("cannot write " + path);
    for (std::size_t done = 0; done < content.size();) {
      DWORD count = 0;
      const DWORD wanted =
          static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
      if (!WriteFile(file.Get(), content.data() + done, wanted, &count, nullptr) || count == 0) {
        DeleteFileA(temporary.c_str());
        Fail("cannot write " + path);
      }
      done += count;
    }
  }
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    SetLastError(error);
    Fail("cannot put " + path + " in place");
  }
}

FileLock::FileLock(const std::string& path) {
  MakeFolders(fs::path(path).parent_path());
  const HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock == INVALID_HANDLE_VALUE) Fail("cannot open the lock " + path);
  OVERLAPPED whole{};
  if (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(lock);
    SetLastError(error);
    Fail("cannot lock " + path);
  }
  // Closing the handle gives the lock back.
  native_ = reinterpret_cast<std::intptr_t>(lock);
}

FileLock::~FileLock() {
  if (native_ != -1) CloseHandle(reinterpret_cast<HANDLE>(native_));
}

std::optional<std::string> WhyOthersMayWriteCache(const std::string&) { return std::nullopt; }
