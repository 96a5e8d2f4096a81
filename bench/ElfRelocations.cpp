/*
 * Walks an ELF file's sections with libelf and sorts each SHT_RELA entry by its symbol; the first
 * entry or table that cannot be read ends the walk.
 */
#include "ElfRelocations.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

RelocationCounts CountRelocations(const std::string& path) {
  RelocationCounts counts;
  // libelf requires this version handshake before elf_begin.
  if (elf_version(EV_CURRENT) == EV_NONE) return counts;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return counts;
  Elf* const elf = elf_begin(descriptor, ELF_C_READ, nullptr);
  bool complete = elf && elf_kind(elf) == ELF_K_ELF;
  for (Elf_Scn* section = nullptr; complete && (section = elf_nextscn(elf, section));) {
    GElf_Shdr header;
    if (!gelf_getshdr(section, &header) || header.sh_type != SHT_RELA) continue;
    Elf_Data* const relocations = elf_getdata(section, nullptr);
    // For a relocation section, sh_link is the index of the symbol table its entries refer to.
    Elf_Data* const symbols = elf_getdata(elf_getscn(elf, header.sh_link), nullptr);
    complete = relocations && symbols && header.sh_entsize;
    // Size over entry size: 240 bytes of 24-byte entries give 10; a zero entry size has already
    // cleared `complete`, so nothing divides by it.
    const std::size_t count = complete ? header.sh_size / header.sh_entsize : 0;
    for (std::size_t index = 0; complete && index < count; ++index) {
      GElf_Rela relocation;
      GElf_Sym symbol;
      complete = gelf_getrela(relocations, static_cast<int>(index), &relocation) != nullptr;
      const auto symbolIndex = static_cast<int>(GELF_R_SYM(relocation.r_info));
      if (!complete)
        break;
      else if (symbolIndex == 0)
        ++counts.relative;
      else if (!(complete = gelf_getsym(symbols, symbolIndex, &symbol) != nullptr))
        break;
      else if (symbol.st_shndx == SHN_UNDEF)
        ++counts.othersSymbols;
      else
        ++counts.ownSymbols;
    }
  }
  // After a failure the counts may be partial, so callers must check `read` first.
  counts.read = complete;
  if (elf) elf_end(elf);
  close(descriptor);
  return counts;
}
