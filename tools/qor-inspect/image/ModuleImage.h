#ifndef ModuleImage_h
#define ModuleImage_h

// The tool's own reading of a module file, before anything of it is
// loaded: one reader per object format behind one interface, image/elf/ for
// the libraries of Linux and image/pe/ for the DLLs of Windows. A reader
// only reads the bytes it is given; it asks nothing of the system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The libraries that an image names as the ones it needs, and the folders
// where it asks the loader to look for them, as written ($ORIGIN and all).
struct LibraryDependencies {
  std::vector<std::string> needed;
  std::vector<std::string> searchPaths;
};

class ModuleImageReader {
public:
  virtual ~ModuleImageReader() = default;

  // Why the loader must not be given the image `image` (a file's whole
  // content), or nothing. An image of another format is left to the
  // loader, which refuses it with its own message.
  virtual std::optional<std::string> Problem(std::string_view image) const = 0;

  // True when `image` exports a function named `symbol` that it defines
  // itself: how the tool tells a module on the search path by its marker
  // without loading it. False for anything it cannot read so far.
  virtual bool ExportsFunction(std::string_view image, const std::string& symbol) const = 0;

  // What `image` needs of other libraries; empty for anything it cannot
  // read.
  virtual LibraryDependencies Dependencies(std::string_view image) const = 0;

  // The size of `image`'s section `name`, or nothing when it has no such
  // section or the format does not tell.
  virtual std::optional<std::uint64_t> SectionSize(std::string_view image,
                                                   const std::string& name) const = 0;
};

// 64-bit little-endian ELF. An image whose loadable segments reach past the
// end of the file would be mapped beyond it, and the first touch of such a
// page kills the process with SIGBUS; so would one that ends inside its own
// headers: both are problems. A function is exported when the dynamic
// symbol table defines it. Its dependencies are the dynamic section's
// DT_NEEDED entries, searched in DT_RUNPATH, else DT_RPATH. Not built for
// Windows, which has no <elf.h>.
const ModuleImageReader& ElfImageReader();

// PE. An image that ends inside its headers or before the end of one of its
// sections' data is a problem. A function is exported when the export
// directory names it, in an executable section and not forwarded. It tells
// no dependencies and no section sizes.
const ModuleImageReader& PeImageReader();

// The reader of the format that this system's loader takes.
const ModuleImageReader& SystemImageReader();

#endif
