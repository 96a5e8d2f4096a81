#ifndef ModuleFileBytes_h
#define ModuleFileBytes_h

// A module's open file as the image readers read it, for this layer's own
// sources: the header names both the system's file and the image's bytes.

#include "File.h"
#include "ImageBytes.h"
#include "ModuleImage.h"

// The bytes of `file`, read where a reader asks, through its descriptor.
// The readers let the SystemError of a read that fails through.
class ModuleFileBytes final : public ImageBytes {
public:
  explicit ModuleFileBytes(const ModuleFile& file) : file_(file) {}
  std::uint64_t Size() const override { return file_.Size(); }
  bool Read(std::uint64_t offset, std::size_t size, void* into) const override {
    if (offset > file_.Size() || size > file_.Size() - offset) return false;
    file_.ReadAt(offset, size, into);
    return true;
  }

private:
  const ModuleFile& file_;
};

// What the library open as `file` needs, as its dynamic section says, read
// part by part as the loader reads it. Raises SystemError when the file
// cannot be read.
inline LibraryDependencies DependenciesOfFile(const ModuleFile& file) {
  return SystemImageReader().Dependencies(ModuleFileBytes(file));
}

#endif
