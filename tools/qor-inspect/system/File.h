#ifndef File_h
#define File_h

// A module's file: system/posix/File.cpp and system/windows/File.cpp hold
// the two implementations; the build picks the system's.

#include <cstdint>
#include <string>

// A module's file, opened once: the tool reads and checks it through this
// one descriptor (on Windows, a handle that lets nobody write, rename or
// delete the file while it is open), and hands the same file over to the
// child that loads it, so that the file loaded is the file checked.
class ModuleFile {
public:
  // Opens `path`, which must be a regular file (a FIFO or a device would
  // block or never end). Raises SystemError: NotFound when there is no
  // such file, Refused when it cannot be opened or is no regular file.
  explicit ModuleFile(const std::string& path);
  ~ModuleFile();
  ModuleFile(ModuleFile&& other) noexcept;
  ModuleFile& operator=(ModuleFile&&) = delete;
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  const std::string& Path() const { return path_; }
  // The whole content. Raises SystemError (Refused) when it cannot be read.
  std::string Read() const;
  // The system's own: a descriptor, or a Windows HANDLE.
  std::intptr_t Native() const { return native_; }

private:
  std::string path_;
  std::intptr_t native_ = -1;  // none: on POSIX no descriptor, on Windows INVALID_HANDLE_VALUE
};

// The content of the file `path` (see ModuleFile).
std::string ReadModuleFile(const std::string& path);

// In the child, the file that the parent handed over, opened as `path`:
// what the dynamic loader must be given to load exactly that file (on
// Linux, its descriptor's name; on Windows `path` itself, which the
// parent's handle keeps as it was checked), and its content. Raise
// SystemError (Refused) when no file was handed over.
std::string HandedOverFileToLoad(const std::string& path);
std::string ReadHandedOverFile(const std::string& path);

#endif
