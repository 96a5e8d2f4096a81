#include "File.h"

#include "SystemError.h"
#include "WindowsError.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace {

class FileHandle {
public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return handle_; }

private:
  HANDLE handle_;
};

}  // namespace

std::string ReadModuleFile(const std::string& path) {
  // Opened for reading only, never to run; a folder cannot be opened so,
  // which tells it apart.
  const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      throw SystemError(SystemError::Kind::NotFound, "no file " + path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
    throw SystemError(SystemError::Kind::Refused,
                      path + " cannot be opened: " + WindowsErrorText(error));
  }
  // A pipe or a device would block or never end.
  LARGE_INTEGER size{};
  if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Get(), &size))
    throw SystemError(SystemError::Kind::Refused, path + " is not a regular file");
  std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 30));
    DWORD count = 0;
    if (!ReadFile(file.Get(), content.data() + done, chunk, &count, nullptr))
      throw SystemError(SystemError::Kind::Refused,
                        path + " cannot be read: " + WindowsErrorText(GetLastError()));
    if (count == 0) break;  // shrunk meanwhile: what there is gets checked
    done += count;
  }
  content.resize(done);
  return content;
}
