#include "ModuleImage.h"

#include <elf.h>

#include <cstring>

namespace {

template <class Record>
Record At(std::string_view image, std::size_t offset) {
  Record record;
  std::memcpy(&record, image.data() + offset, sizeof record);
  return record;
}

bool IsElf64LittleEndian(std::string_view image) {
  return image.size() >= EI_NIDENT && image.compare(0, SELFMAG, ELFMAG) == 0 &&
         image[EI_CLASS] == ELFCLASS64 && image[EI_DATA] == ELFDATA2LSB;
}

class ElfImage final : public ModuleImageReader {
public:
  std::optional<std::string> Problem(std::string_view image) const override;
  bool ExportsFunction(std::string_view image, const std::string& symbol) const override;
};

}  // namespace

std::optional<std::string> ElfImage::Problem(std::string_view image) const {
  if (!IsElf64LittleEndian(image)) return std::nullopt;
  if (image.size() < sizeof(Elf64_Ehdr))
    return "is " + std::to_string(image.size()) + " bytes long and ends inside its ELF header";
  const auto header = At<Elf64_Ehdr>(image, 0);
  if (header.e_phnum == 0) return std::nullopt;
  if (header.e_phentsize < sizeof(Elf64_Phdr))
    return "has program headers of " + std::to_string(header.e_phentsize) + " bytes, fewer than " +
           std::to_string(sizeof(Elf64_Phdr));
  const std::uint64_t tableEnd =
      header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
  if (header.e_phoff > image.size() || tableEnd > image.size())
    return "is " + std::to_string(image.size()) + " bytes long and ends inside its program headers";
  for (std::uint16_t at = 0; at < header.e_phnum; ++at) {
    const auto segment = At<Elf64_Phdr>(
        image, static_cast<std::size_t>(header.e_phoff) + std::size_t{at} * header.e_phentsize);
    if (segment.p_type != PT_LOAD) continue;
    if (segment.p_offset > image.size() || segment.p_filesz > image.size() - segment.p_offset)
      return "is " + std::to_string(image.size()) +
             " bytes long, shorter than its loadable segment " + std::to_string(at) +
             ", which ends at byte " + std::to_string(segment.p_offset + segment.p_filesz);
  }
  return std::nullopt;
}

bool ElfImage::ExportsFunction(std::string_view image, const std::string& symbol) const {
  if (!IsElf64LittleEndian(image) || image.size() < sizeof(Elf64_Ehdr)) return false;
  const auto header = At<Elf64_Ehdr>(image, 0);
  const std::uint64_t count = header.e_shnum;
  if (header.e_shoff == 0 || header.e_shentsize < sizeof(Elf64_Shdr) ||
      header.e_shoff > image.size() || count * header.e_shentsize > image.size() - header.e_shoff)
    return false;
  const auto section = [&](std::uint64_t index) {
    return At<Elf64_Shdr>(image,
                          static_cast<std::size_t>(header.e_shoff + index * header.e_shentsize));
  };
  const auto inImage = [&](const Elf64_Shdr& part) {
    return part.sh_offset <= image.size() && part.sh_size <= image.size() - part.sh_offset;
  };
  for (std::uint64_t index = 0; index < count; ++index) {
    const Elf64_Shdr symbols = section(index);
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= count) continue;
    const Elf64_Shdr names = section(symbols.sh_link);
    if (names.sh_type != SHT_STRTAB || symbols.sh_entsize < sizeof(Elf64_Sym) ||
        !inImage(symbols) || !inImage(names))
      continue;
    const std::string_view text = image.substr(static_cast<std::size_t>(names.sh_offset),
                                               static_cast<std::size_t>(names.sh_size));
    for (std::uint64_t at = 0; at < symbols.sh_size / symbols.sh_entsize; ++at) {
      const auto entry = At<Elf64_Sym>(
          image, static_cast<std::size_t>(symbols.sh_offset + at * symbols.sh_entsize));
      const unsigned char binding = ELF64_ST_BIND(entry.st_info);
      if (ELF64_ST_TYPE(entry.st_info) != STT_FUNC || entry.st_shndx == SHN_UNDEF ||
          (binding != STB_GLOBAL && binding != STB_WEAK) || entry.st_name >= text.size())
        continue;
      const std::string_view rest = text.substr(entry.st_name);
      const std::size_t end = rest.find('\0');
      if (end != std::string_view::npos && rest.substr(0, end) == symbol) return true;
    }
  }
  return false;
}

const ModuleImageReader& ElfImageReader() {
  static const ElfImage reader;
  return reader;
}
