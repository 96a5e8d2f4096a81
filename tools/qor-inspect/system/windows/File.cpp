#include "File.h"

#include "SystemError.h"
#include "WindowsError.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace {

HANDLE HandleOf(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// Reads the whole of the open file `file`, named `path` in messages.
std::string ReadAll(HANDLE file, const std::string& path) {
  // A pipe or a device would block or never end.
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size))
    throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
  std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 30));
    DWORD count = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(done) >> 32);
    if (!ReadFile(file, content.data() + done, chunk, &count, &at))
      throw SystemError(SystemError::Kind::Refused,
                        path + " cannot be read: " + WindowsErrorText(GetLastError()));
    if (count == 0) break;  // shrunk meanwhile: what there is gets checked
    done += count;
  }
  content.resize(done);
  return content;
}

}  // namespace

ModuleFile::ModuleFile(const std::string& path) : path_(path) {
  // Opened for reading only, never to run, and sharing only reading: while
  // the handle is open, nobody can write, rename or delete the file. A
  // folder cannot be opened so, which tells it apart.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      throw SystemError(SystemError::Kind::NotFound, "no file " + path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
    throw SystemError(SystemError::Kind::Refused,
                      path + " cannot be opened: " + WindowsErrorText(error));
  }
  native_ = reinterpret_cast<std::intptr_t>(file);
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    native_ = -1;
    throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
  }
}

ModuleFile::~ModuleFile() {
  if (native_ != -1) CloseHandle(HandleOf(native_));
}

ModuleFile::ModuleFile(ModuleFile&& other) noexcept
    : path_(std::move(other.path_)), native_(other.native_) {
  other.native_ = -1;
}

std::string ModuleFile::Read() const { return ReadAll(HandleOf(native_), path_); }

std::string ReadModuleFile(const std::string& path) { return ModuleFile(path).Read(); }

std::string HandedOverFileToLoad(const std::string& path) { return path; }

std::string ReadHandedOverFile(const std::string& path) {
  // The parent's handle shares only reading: open it so.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw SystemError(SystemError::Kind::Refused,
                      path + " cannot be opened: " + WindowsErrorText(GetLastError()));
  try {
    std::string content = ReadAll(file, path);
    CloseHandle(file);
    return content;
  } catch (...) {
    CloseHandle(file);
    throw;
  }
}
