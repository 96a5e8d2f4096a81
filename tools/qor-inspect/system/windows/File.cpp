#include "File.h"

#include "SystemError.h"
#include "WindowsError.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace {

HANDLE HandleOf(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// Opened for reading only, never to run, and sharing only reading: while
// the handle is open, nobody can write, rename or delete the file. A
// folder cannot be opened so, which tells it apart.
HANDLE OpenForReading(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The size of the open file `file`; raises SystemError (Refused), the
// handle closed, when it is no file of a disk (a pipe or a device would
// block or never end).
std::uint64_t SizeOfDiskFile(HANDLE file, const std::string& path) {
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    throw SystemError(SystemError::Kind::Refused, path, "is not a regular file");
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace

ModuleFile::ModuleFile(std::string path, std::intptr_t native, std::uint64_t size)
    : path_(std::move(path)), native_(native), size_(size) {}

ModuleFile::ModuleFile(const std::string& path) : path_(path) {
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      throw SystemError(SystemError::Kind::NotFound, "no file " + path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw SystemError(SystemError::Kind::Refused, path, "is not a regular file");
    throw SystemError(SystemError::Kind::Refused, path,
                      "cannot be opened: " + WindowsErrorText(error));
  }
  size_ = SizeOfDiskFile(file, path);
  native_ = reinterpret_cast<std::intptr_t>(file);
}

ModuleFile ModuleFile::HandedOver(const std::string& path) {
  // The parent's handle shares only reading: opened so.
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE)
    throw SystemError(SystemError::Kind::Refused, path,
                      "cannot be opened: " + WindowsErrorText(GetLastError()));
  const std::uint64_t size = SizeOfDiskFile(file, path);
  return ModuleFile(path, reinterpret_cast<std::intptr_t>(file), size);
}

ModuleFile::~ModuleFile() {
  if (native_ != -1) CloseHandle(HandleOf(native_));
}

ModuleFile::ModuleFile(ModuleFile&& other) noexcept
    : path_(std::move(other.path_)), native_(other.native_), size_(other.size_) {
  other.native_ = -1;
}

void ModuleFile::ReadAt(std::uint64_t offset, std::size_t size, void* into) const {
  auto* bytes = static_cast<char*>(into);
  for (std::size_t done = 0; done < size;) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1 << 30));
    const std::uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD count = 0;
    if (!ReadFile(HandleOf(native_), bytes + done, chunk, &count, &position)) {
      const DWORD error = GetLastError();
      throw SystemError(SystemError::Kind::Refused, path_,
                        error == ERROR_HANDLE_EOF
                            ? std::string("cannot be read: it was cut short while it was checked")
                            : "cannot be read: " + WindowsErrorText(error));
    }
    if (count == 0)
      throw SystemError(SystemError::Kind::Refused, path_,
                        "cannot be read: it was cut short while it was checked");
    done += count;
  }
}

std::string HandedOverFileToLoad(const std::string& path) { return path; }
