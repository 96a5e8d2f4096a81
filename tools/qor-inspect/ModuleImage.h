#ifndef ModuleImage_h
#define ModuleImage_h

// The tool's own reading of a module file, before anything of it is loaded:
// ElfImage.cpp reads the libraries of Linux, PeImage.cpp the DLLs of
// Windows; the build picks the system's.

#include <optional>
#include <string>
#include <string_view>

// Why the loader must not be given the image `image` (a file's whole
// content), or nothing. An ELF image whose loadable segments reach past the
// end of the file would be mapped beyond it, and the first touch of such a
// page kills the process with SIGBUS; so would one that ends inside its own
// headers. An image that is not 64-bit little-endian ELF is left to the
// loader, which refuses it with its own message. A PE image is refused
// alike when it ends inside its headers or before the end of one of its
// sections' data.
std::optional<std::string> ImageProblem(std::string_view image);

// True when the ELF image `image` exports a function named `symbol` that it
// defines itself, as its dynamic symbol table says: how the tool tells a
// module on the search path by its marker without loading it. For a PE
// image, its export directory names it, in an executable section and not
// forwarded. False for anything it cannot read so far.
bool ExportsFunction(std::string_view image, const std::string& symbol);

// The content of the file `path`, which must be a regular file (a FIFO or
// a device would block or never end). Raises InspectFailure:
// ModuleNotFound, NotLoadable.
std::string ReadModuleFile(const std::string& path);

// Checks the file `path` before it is loaded: ReadModuleFile, then
// ImageProblem. Raises InspectFailure: ModuleNotFound, NotLoadable.
void CheckModuleFile(const std::string& path);

#endif
