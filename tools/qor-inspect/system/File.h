#ifndef File_h
#define File_h

// A module's file: system/posix/File.cpp and system/windows/File.cpp hold
// the two implementations; the build picks the system's.

#include <cstddef>
#include <cstdint>
#include <string>

// A module's file, opened once: the tool checks it through this one
// descriptor (on Windows, a handle that lets nobody write, rename or delete
// the file while it is open), and hands the same file over to the child
// that loads it, so that the file loaded is the file checked.
//
// It is read in parts, where its reader asks, and never mapped: any other
// process may cut the file short while it is checked, and a touch of a
// mapped page past the new end would kill the tool with SIGBUS, whereas a
// read there only comes back short, which ReadAt reports.
class ModuleFile {
public:
  // Opens `path`, which must be a regular file (a FIFO or a device would
  // block or never end). Raises SystemError: NotFound when there is no
  // such file, Refused when it cannot be opened or is no regular file.
  explicit ModuleFile(const std::string& path);
  // In the child, the file that the parent handed over, opened as `path`.
  // Raises SystemError (Refused) when no file was handed over.
  static ModuleFile HandedOver(const std::string& path);
  ~ModuleFile();
  ModuleFile(ModuleFile&& other) noexcept;
  ModuleFile& operator=(ModuleFile&&) = delete;
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  const std::string& Path() const { return path_; }
  // Its size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Reads the `size` bytes at `offset` into `into`. Raises SystemError
  // (Refused) when they cannot be read, also when the file no longer holds
  // them all.
  void ReadAt(std::uint64_t offset, std::size_t size, void* into) const;
  // The system's own: a descriptor, or a Windows HANDLE.
  std::intptr_t Native() const { return native_; }

private:
  ModuleFile(std::string path, std::intptr_t native, std::uint64_t size);

  std::string path_;
  std::intptr_t native_ = -1;  // none: on POSIX no descriptor, on Windows INVALID_HANDLE_VALUE
  std::uint64_t size_ = 0;
};

// In the child, what the dynamic loader must be given to load exactly the
// file that the parent handed over, opened as `path`: on Linux, its
// descriptor's name; on Windows `path` itself, which the parent's handle
// keeps as it was checked. Raises SystemError (Refused) when no file was
// handed over.
std::string HandedOverFileToLoad(const std::string& path);

#endif
