/*
 * Answers questions about 64-bit little-endian ELF images from their bytes alone, without loading
 * them. Problem follows the program headers, which describe what gets mapped, and tells whether
 * the image is cut short. The other queries go through Sections, whose count stays zero when the
 * section headers do not lie inside the image, so their loops then find nothing. At checks no
 * bounds itself, so a range has to be tested before a record is copied out of it.
 */
#include "ModuleImage.h"

#include <elf.h>

#include <cstring>

namespace {

// Copies the record out instead of casting a pointer, since a string_view promises no alignment.
// The caller must already know that `offset` plus the record's size lies within the image.
template <class Record>
Record At(std::string_view image, std::size_t offset) {
  Record record;
  std::memcpy(&record, image.data() + offset, sizeof record);
  return record;
}

bool IsElf64LittleEndian(std::string_view image) {
  // The length test comes first because the class and data bytes are then read by plain index.
  return image.size() >= EI_NIDENT && image.compare(0, SELFMAG, ELFMAG) == 0 &&
         image[EI_CLASS] == ELFCLASS64 && image[EI_DATA] == ELFDATA2LSB;
}

// The section headers of an image, where they lie whole inside it.
class Sections {
public:
  explicit Sections(std::string_view image) : image_(image) {
    if (!IsElf64LittleEndian(image) || image.size() < sizeof(Elf64_Ehdr)) return;
    header_ = At<Elf64_Ehdr>(image, 0);
    // The offset is tested before it is subtracted, as the unsigned difference would otherwise
    // wrap. Two 16-bit factors cannot overflow the 64-bit product. With 30 headers of 64 bytes the
    // table takes 1920 bytes; at offset 8100 of a 10000-byte image only 1900 remain, so the count
    // stays zero. Headers larger than Elf64_Shdr are accepted, because Section() steps by
    // e_shentsize.
    if (header_.e_shoff == 0 || header_.e_shentsize < sizeof(Elf64_Shdr) ||
        header_.e_shoff > image.size() ||
        std::uint64_t{header_.e_shnum} * header_.e_shentsize > image.size() - header_.e_shoff)
      return;
    count_ = header_.e_shnum;
  }
  std::uint64_t Count() const { return count_; }
  // `index` must be below Count(); that bound is what keeps the read inside the image.
  Elf64_Shdr Section(std::uint64_t index) const {
    return At<Elf64_Shdr>(image_,
                          static_cast<std::size_t>(header_.e_shoff + index * header_.e_shentsize));
  }
  // Compares against the space left after the offset, since the sum of two 64-bit fields from the
  // file could wrap and pass.
  bool InImage(const Elf64_Shdr& part) const {
    return part.sh_offset <= image_.size() && part.sh_size <= image_.size() - part.sh_offset;
  }
  // The text at `offset` of the string table `table`, or nothing.
  std::optional<std::string_view> Text(const Elf64_Shdr& table, std::uint64_t offset) const {
    // An offset below sh_size, in a table that lies inside the image, keeps both arguments of
    // substr in range.
    if (table.sh_type != SHT_STRTAB || !InImage(table) || offset >= table.sh_size)
      return std::nullopt;
    const std::string_view text = image_.substr(static_cast<std::size_t>(table.sh_offset + offset),
                                                static_cast<std::size_t>(table.sh_size - offset));
    const std::size_t end = text.find('\0');
    // A string that is not terminated within its table is refused, so a name never runs on into
    // the bytes behind it.
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(0, end);
  }
  // The section's name, from the section names' table.
  std::optional<std::string_view> Name(const Elf64_Shdr& section) const {
    if (header_.e_shstrndx >= count_) return std::nullopt;
    return Text(Section(header_.e_shstrndx), section.sh_name);
  }

private:
  // A view only: the image's bytes must outlive this object and the texts it hands out.
  std::string_view image_;
  Elf64_Ehdr header_{};
  std::uint64_t count_ = 0;
};

// The folders of a colon-separated list, empty ones left out.
std::vector<std::string> Folders(std::string_view list) {
  std::vector<std::string> folders;
  // The bound is inclusive, and `end + 1` passes it after the last piece, which ends the loop.
  // "a::b" gives "a" from 0, an empty piece at 2 that is dropped, then "b" from 3; start becomes
  // 5, beyond the length 4.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

class ElfImage final : public ModuleImageReader {
public:
  std::optional<std::string> Problem(std::string_view image) const override;
  bool ExportsFunction(std::string_view image, const std::string& symbol) const override;
  LibraryDependencies Dependencies(std::string_view image) const override;
  std::optional<std::uint64_t> SectionSize(std::string_view image,
                                           const std::string& name) const override;
};

}  // namespace

std::optional<std::string> ElfImage::Problem(std::string_view image) const {
  // An image of another format or class is no problem here: an empty result means only that no
  // truncation was found.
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
  // The first test also covers a sum that wrapped: the table is at most 65535 squared bytes long,
  // so only an e_phoff far beyond the image could make tableEnd wrap.
  if (header.e_phoff > image.size() || tableEnd > image.size())
    return "is " + std::to_string(image.size()) + " bytes long and ends inside its program headers";
  for (std::uint16_t at = 0; at < header.e_phnum; ++at) {
    const auto segment = At<Elf64_Phdr>(
        image, static_cast<std::size_t>(header.e_phoff) + std::size_t{at} * header.e_phentsize);
    // Only PT_LOAD segments are mapped from the file. Their p_filesz counts, not p_memsz, because
    // memory beyond the file's part is filled with zeros. In a 4096-byte image, a segment of 200
    // bytes at offset 4000 has only 96 left and is reported as ending at byte 4200.
    if (segment.p_type != PT_LOAD) continue;
    if (segment.p_offset > image.size() || segment.p_filesz > image.size() - segment.p_offset)
      return "is " + std::to_string(image.size()) +
             " bytes long, shorter than its loadable segment " + std::to_string(at) +
             ", which ends at byte " + std::to_string(segment.p_offset + segment.p_filesz);
  }
  return std::nullopt;
}

bool ElfImage::ExportsFunction(std::string_view image, const std::string& symbol) const {
  const Sections sections(image);
  for (std::uint64_t index = 0; index < sections.Count(); ++index) {
    const Elf64_Shdr symbols = sections.Section(index);
    // sh_link is the index of the string table that holds the symbols' names. The lower bound on
    // sh_entsize also keeps the division below from dividing by zero.
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= sections.Count() ||
        symbols.sh_entsize < sizeof(Elf64_Sym) || !sections.InImage(symbols))
      continue;
    const Elf64_Shdr names = sections.Section(symbols.sh_link);
    for (std::uint64_t at = 0; at < symbols.sh_size / symbols.sh_entsize; ++at) {
      const auto entry = At<Elf64_Sym>(
          image, static_cast<std::size_t>(symbols.sh_offset + at * symbols.sh_entsize));
      const unsigned char binding = ELF64_ST_BIND(entry.st_info);
      // An undefined entry is an import, and a local one is invisible to other modules, so neither
      // counts as an export.
      if (ELF64_ST_TYPE(entry.st_info) != STT_FUNC || entry.st_shndx == SHN_UNDEF ||
          (binding != STB_GLOBAL && binding != STB_WEAK))
        continue;
      // The right side always holds a value, so a name that cannot be read compares unequal
      // instead of matching.
      if (sections.Text(names, entry.st_name) == std::optional<std::string_view>(symbol))
        return true;
    }
  }
  return false;
}

LibraryDependencies ElfImage::Dependencies(std::string_view image) const {
  LibraryDependencies dependencies;
  const Sections sections(image);
  std::vector<std::string> runPath, rPath;
  for (std::uint64_t index = 0; index < sections.Count(); ++index) {
    const Elf64_Shdr dynamic = sections.Section(index);
    if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= sections.Count() ||
        dynamic.sh_entsize < sizeof(Elf64_Dyn) || !sections.InImage(dynamic))
      continue;
    const Elf64_Shdr names = sections.Section(dynamic.sh_link);
    for (std::uint64_t at = 0; at < dynamic.sh_size / dynamic.sh_entsize; ++at) {
      const auto entry = At<Elf64_Dyn>(
          image, static_cast<std::size_t>(dynamic.sh_offset + at * dynamic.sh_entsize));
      // DT_NULL ends the dynamic array; entries behind it are padding.
      if (entry.d_tag == DT_NULL) break;
      // For these three tags the value is an offset into the string table. Other tags hold
      // addresses, sizes or flags, so they must be dropped before the lookup.
      if (entry.d_tag != DT_NEEDED && entry.d_tag != DT_RUNPATH && entry.d_tag != DT_RPATH)
        continue;
      const std::optional<std::string_view> text = sections.Text(names, entry.d_un.d_val);
      if (!text) continue;
      if (entry.d_tag == DT_NEEDED) dependencies.needed.emplace_back(*text);
      std::vector<std::string> folders = Folders(*text);
      std::vector<std::string>& list = entry.d_tag == DT_RUNPATH ? runPath : rPath;
      if (entry.d_tag != DT_NEEDED) list.insert(list.end(), folders.begin(), folders.end());
    }
  }
  // The loader takes DT_RPATH only where there is no DT_RUNPATH.
  dependencies.searchPaths = runPath.empty() ? rPath : runPath;
  return dependencies;
}

std::optional<std::uint64_t> ElfImage::SectionSize(std::string_view image,
                                                   const std::string& name) const {
  const Sections sections(image);
  for (std::uint64_t index = 0; index < sections.Count(); ++index) {
    const Elf64_Shdr section = sections.Section(index);
    // The first section of that name decides. The size is the header's claim; whether the contents
    // lie inside the image is not tested.
    if (sections.Name(section) == std::optional<std::string_view>(name)) return section.sh_size;
  }
  return std::nullopt;
}

const ModuleImageReader& ElfImageReader() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The object has no state to share between callers.
  static const ElfImage reader;
  return reader;
}
