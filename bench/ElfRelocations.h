#ifndef ElfRelocations_h
#define ElfRelocations_h

// What the dynamic linker has to do for a shared library at load, read from
// its file: its relocations, by whether they name a symbol and whose.

#include <string>

struct RelocationCounts {
  long relative = 0;       // no symbol: the load address added
  long ownSymbols = 0;     // a symbol that the library defines itself
  long othersSymbols = 0;  // a symbol of another library: a lookup in each
  bool read = false;       // the file was a 64-bit ELF shared library
};

// The counts of the relocation sections (SHT_RELA) of the ELF file `path`,
// read with libelf; `read` is false when the file cannot be read whole.
RelocationCounts CountRelocations(const std::string& path);

#endif
