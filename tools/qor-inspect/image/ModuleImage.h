#ifndef ModuleImage_h
#define ModuleImage_h

// The tool's own reading of a module file, before anything of it is
// loaded: one reader per object format behind one interface, image/elf/ for
// the libraries of Linux and image/pe/ for the DLLs of Windows. A reader
// only reads the bytes it is given (ImageBytes.h), and of them only the
// headers and tables it needs; it asks nothing of the system.

#include "ImageBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The libraries that an image names as the ones it needs, and the folders
// where it asks the loader to look for them, as written ($ORIGIN and all).
// At most kMostNeeded of each, of at most kLongestName bytes: no real
// library comes near, and a made-up one cannot make the tool hold more.
struct LibraryDependencies {
  std::vector<std::string> needed;
  std::vector<std::string> searchPaths;

  static constexpr std::size_t kMostNeeded = 1024;
  static constexpr std::size_t kLongestName = 4096;
};

class ModuleImageReader {
public:
  virtual ~ModuleImageReader() = default;

  // Why the loader of this machine must not be given `image`, or nothing:
  // it is no library of this machine (another format, another class,
  // byte order, machine or type), or it ends inside its headers or one of
  // the parts that the loader maps.
  virtual std::optional<std::string> Problem(const ImageBytes& image) const = 0;

  // True when `image` exports a function named `symbol` that it defines
  // itself, as the loader would look it up: how the tool tells a module by
  // its marker without loading it. False for anything it cannot read so
  // far.
  virtual bool ExportsFunction(const ImageBytes& image, const std::string& symbol) const = 0;

  // What `image` needs of other libraries; empty for anything it cannot
  // read.
  virtual LibraryDependencies Dependencies(const ImageBytes& image) const = 0;

  // The size of `image`'s section `name`, or nothing when it has no such
  // section or the format does not tell.
  virtual std::optional<std::uint64_t> SectionSize(const ImageBytes& image,
                                                   const std::string& name) const = 0;
};

// 64-bit little-endian ELF shared objects for the machine of this build.
// An image whose loadable segments reach past the end of the file would be
// mapped beyond it, and the first touch of such a page kills the process
// with SIGBUS; so would one that ends inside its own headers: both are
// problems. Everything but the section sizes is read from the program
// headers and the dynamic section, as the loader reads it: a function is
// exported when the symbol hash table (DT_GNU_HASH, else DT_HASH) finds a
// function of that name that the image defines; its dependencies are the
// DT_NEEDED entries, searched in DT_RUNPATH, else DT_RPATH. Not built for
// Windows, which has no <elf.h>.
const ModuleImageReader& ElfImageReader();

// PE32+ DLLs for the machine of this build. An image that ends inside its
// headers or before the end of one of its sections' data is a problem. A
// function is exported when the export directory names it, in an
// executable section and not forwarded. It tells no dependencies and no
// section sizes.
const ModuleImageReader& PeImageReader();

// The reader of the format that this system's loader takes.
const ModuleImageReader& SystemImageReader();

#endif
