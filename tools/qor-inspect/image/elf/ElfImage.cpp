#include "ModuleImage.h"

#include <elf.h>

#include <cstring>

namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
#error "the ELF reader knows no machine for this build"
#endif

struct MachineName {
  Elf64_Half machine;
  const char* name;
};

constexpr MachineName kMachineNames[] = {
    {EM_X86_64, "x86-64"},    {EM_386, "32-bit x86"}, {EM_AARCH64, "AArch64"},
    {EM_ARM, "32-bit ARM"},   {EM_RISCV, "RISC-V"},   {EM_PPC64, "64-bit PowerPC"},
    {EM_PPC, "PowerPC"},      {EM_S390, "IBM S/390"}, {EM_MIPS, "MIPS"},
    {EM_SPARCV9, "SPARC V9"}, {EM_IA_64, "IA-64"},
};

std::string MachineText(Elf64_Half machine) {
  for (const MachineName& known : kMachineNames)
    if (known.machine == machine)
      return std::string(known.name) + " (machine " + std::to_string(machine) + ")";
  return "machine " + std::to_string(machine);
}

const char* ThisMachine() {
  for (const MachineName& known : kMachineNames)
    if (known.machine == kMachine) return known.name;
  return "this machine";
}

template <class Record>
std::optional<Record> Load(const ImageBytes& image, std::uint64_t offset) {
  Record record{};
  if (!image.Read(offset, sizeof record, &record)) return std::nullopt;
  return record;
}

// A part of the file: where it starts, how many bytes.
struct FilePart {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Whether the text at `at` of `table` is `text`, ended inside the table.
bool TextIs(const ImageBytes& image, const FilePart& table, std::uint64_t at,
            const std::string& text) {
  if (at >= table.size || text.size() >= table.size - at) return false;
  std::string found(text.size() + 1, '\0');
  return image.Read(table.offset + at, found.size(), found.data()) && found.back() == '\0' &&
         found.compare(0, text.size(), text) == 0;
}

// The text at `at` of `table`, read in small pieces up to its end; nothing
// when it is not ended inside the table within kLongestName bytes.
std::optional<std::string> TextAt(const ImageBytes& image, const FilePart& table,
                                  std::uint64_t at) {
  constexpr std::size_t kPiece = 256;
  std::string text;
  char piece[kPiece];
  while (at < table.size && text.size() <= LibraryDependencies::kLongestName) {
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, table.size - at));
    if (!image.Read(table.offset + at, length, piece)) return std::nullopt;
    const void* end = std::memchr(piece, '\0', length);
    if (end) return text.append(piece, static_cast<const char*>(end) - piece);
    text.append(piece, length);
    at += length;
  }
  return std::nullopt;
}

// The ELF header of an image that this machine's loader takes, or why the
// image is none.
struct Header {
  Elf64_Ehdr header{};
  std::optional<std::string> problem;
};

Header ReadHeader(const ImageBytes& image) {
  Header read;
  const std::uint64_t size = image.Size();
  const std::string length = "is " + std::to_string(size) + " bytes long";
  const std::string notFor = std::string("is not a 64-bit ELF file for ") + ThisMachine() + ": ";
  unsigned char ident[EI_NIDENT] = {};
  const std::size_t known = size < EI_NIDENT ? static_cast<std::size_t>(size) : EI_NIDENT;
  if (!image.Read(0, known, ident) || known < SELFMAG || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    read.problem = notFor + "it has no ELF header";
  } else if (known > EI_CLASS && ident[EI_CLASS] != ELFCLASS64) {
    read.problem = notFor + (ident[EI_CLASS] == ELFCLASS32
                                 ? std::string("it is a 32-bit ELF file")
                                 : "its class is " + std::to_string(ident[EI_CLASS]));
  } else if (known > EI_DATA && ident[EI_DATA] != ELFDATA2LSB) {
    read.problem = notFor + (ident[EI_DATA] == ELFDATA2MSB
                                 ? std::string("it is big-endian")
                                 : "its data encoding is " + std::to_string(ident[EI_DATA]));
  } else if (const std::optional<Elf64_Ehdr> whole = Load<Elf64_Ehdr>(image, 0); !whole) {
    read.problem = length + " and ends inside its ELF header";
  } else {
    read.header = *whole;
    const Elf64_Ehdr& header = read.header;
    if (ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
      read.problem = notFor + "its ELF version is " + std::to_string(ident[EI_VERSION]);
    else if (header.e_machine != kMachine)
      read.problem = notFor + "it is built for " + MachineText(header.e_machine);
    else if (header.e_type == ET_EXEC)
      read.problem = notFor + "it is a program, not a shared library";
    else if (header.e_type == ET_REL)
      read.problem = notFor + "it is an object file, not a shared library";
    else if (header.e_type == ET_CORE)
      read.problem = notFor + "it is a core dump, not a shared library";
    else if (header.e_type != ET_DYN)
      read.problem = notFor + "its type is " + std::to_string(header.e_type) +
                     ", not that of a shared library";
  }
  return read;
}

// A loadable segment, as the loader maps it.
struct Segment {
  std::uint64_t address = 0;
  std::uint64_t offset = 0;
  std::uint64_t fileSize = 0;
};

// What the program headers and the dynamic section tell the loader, where
// the image holds them.
struct DynamicSection {
  std::vector<Segment> segments;
  std::optional<std::uint64_t> strings, stringsSize, symbols, symbolSize, hash, gnuHash;
  std::optional<std::uint64_t> versions;  // DT_VERSYM: a version per symbol
  std::uint64_t flags = 0;                // DT_FLAGS_1
  std::vector<std::uint64_t> needed;      // offsets in the strings
  std::vector<std::uint64_t> runPath, rPath;
};

// Where the image holds what the loader maps at `address`: the offset in
// the file, and how many bytes of the segment's file part follow it there.
std::optional<FilePart> Placed(const std::vector<Segment>& segments, std::uint64_t address) {
  for (const Segment& segment : segments) {
    if (address < segment.address) continue;
    const std::uint64_t into = address - segment.address;
    if (into > segment.fileSize || segment.offset > UINT64_MAX - into) continue;
    return FilePart{segment.offset + into, segment.fileSize - into};
  }
  return std::nullopt;
}

// Where the image holds the `size` bytes that the loader maps at `address`.
std::optional<std::uint64_t> FileOffset(const std::vector<Segment>& segments, std::uint64_t address,
                                        std::uint64_t size) {
  const std::optional<FilePart> placed = Placed(segments, address);
  if (!placed || size > placed->size) return std::nullopt;
  return placed->offset;
}

// Nothing for an image that is no shared library of this machine.
std::optional<DynamicSection> ReadDynamicSection(const ImageBytes& image) {
  const Header read = ReadHeader(image);
  if (read.problem || read.header.e_phentsize < sizeof(Elf64_Phdr)) return std::nullopt;
  const Elf64_Ehdr& header = read.header;
  DynamicSection dynamic;
  std::optional<Elf64_Phdr> table;
  for (std::uint64_t at = 0; at < header.e_phnum; ++at) {
    const std::optional<Elf64_Phdr> segment =
        Load<Elf64_Phdr>(image, header.e_phoff + at * header.e_phentsize);
    if (!segment) return std::nullopt;
    if (segment->p_type == PT_LOAD)
      dynamic.segments.push_back({segment->p_vaddr, segment->p_offset, segment->p_filesz});
    if (segment->p_type == PT_DYNAMIC && !table) table = segment;
  }
  if (!table) return dynamic;
  // A table cut short by the end of the file is none: what its last entry
  // says would depend on what follows the end.
  if (table->p_offset > image.Size() || table->p_filesz > image.Size() - table->p_offset)
    return std::nullopt;
  for (std::uint64_t at = 0; at < table->p_filesz / sizeof(Elf64_Dyn); ++at) {
    const std::optional<Elf64_Dyn> entry =
        Load<Elf64_Dyn>(image, table->p_offset + at * sizeof(Elf64_Dyn));
    if (!entry || entry->d_tag == DT_NULL) break;
    const std::uint64_t value = entry->d_un.d_val;
    std::vector<std::uint64_t>* list = nullptr;
    switch (entry->d_tag) {
      case DT_STRTAB:
        dynamic.strings = value;
        break;
      case DT_STRSZ:
        dynamic.stringsSize = value;
        break;
      case DT_SYMTAB:
        dynamic.symbols = value;
        break;
      case DT_SYMENT:
        dynamic.symbolSize = value;
        break;
      case DT_HASH:
        dynamic.hash = value;
        break;
      case DT_GNU_HASH:
        dynamic.gnuHash = value;
        break;
      case DT_VERSYM:
        dynamic.versions = value;
        break;
      case DT_FLAGS_1:
        dynamic.flags = value;
        break;
      case DT_NEEDED:
        list = &dynamic.needed;
        break;
      case DT_RUNPATH:
        list = &dynamic.runPath;
        break;
      case DT_RPATH:
        list = &dynamic.rPath;
        break;
      default:
        break;
    }
    if (list && list->size() < LibraryDependencies::kMostNeeded) list->push_back(value);
  }
  return dynamic;
}

// The dynamic string table, within the segment that holds its start and,
// where the section tells, within its size.
std::optional<FilePart> DynamicStrings(const DynamicSection& dynamic) {
  if (!dynamic.strings) return std::nullopt;
  std::optional<FilePart> table = Placed(dynamic.segments, *dynamic.strings);
  if (table && dynamic.stringsSize && *dynamic.stringsSize < table->size)
    table->size = *dynamic.stringsSize;
  return table;
}

// The loader's two hash functions.
std::uint32_t GnuHash(const std::string& name) {
  std::uint32_t hash = 5381;
  for (const unsigned char c : name) hash = hash * 33 + c;
  return hash;
}

std::uint32_t SysvHash(const std::string& name) {
  std::uint32_t hash = 0;
  for (const unsigned char c : name) {
    hash = (hash << 4) + c;
    const std::uint32_t high = hash & 0xf0000000U;
    hash ^= high >> 24;
    hash &= ~high;
  }
  return hash;
}

// Looks a function up by its name, as the loader's lookup of a symbol does.
class FunctionLookup {
public:
  FunctionLookup(const ImageBytes& image, const DynamicSection& dynamic, FilePart strings,
                 const std::string& name)
      : image_(image), dynamic_(dynamic), strings_(strings), name_(name) {}

  bool Found() const {
    if (dynamic_.gnuHash) return InGnuHash(*dynamic_.gnuHash);
    if (dynamic_.hash) return InSysvHash(*dynamic_.hash);
    return false;  // the loader finds nothing in a library without one
  }

private:
  template <class Value>
  std::optional<Value> At(std::uint64_t address) const {
    const std::optional<std::uint64_t> offset =
        FileOffset(dynamic_.segments, address, sizeof(Value));
    if (!offset) return std::nullopt;
    return Load<Value>(image_, *offset);
  }

  // Whether the `size` bytes that the loader maps at `address` lie in the
  // file itself, not only in what a segment claims of it.
  bool InFile(std::uint64_t address, std::uint64_t size) const {
    const std::optional<std::uint64_t> offset = FileOffset(dynamic_.segments, address, size);
    return offset && *offset <= image_.Size() && size <= image_.Size() - *offset;
  }

  // Whether symbol `index` is a function of the name that the image
  // defines and exports, as a lookup of the plain name finds it: a function
  // or one chosen at load (an IFUNC), of default or protected visibility,
  // and not of a hidden version only (name@VERSION, which no plain lookup
  // finds).
  bool IsTheFunction(std::uint64_t index) const {
    const std::uint64_t size = dynamic_.symbolSize.value_or(sizeof(Elf64_Sym));
    if (!dynamic_.symbols || size < sizeof(Elf64_Sym) || size > 4096) return false;
    const std::optional<Elf64_Sym> symbol = At<Elf64_Sym>(*dynamic_.symbols + index * size);
    if (!symbol) return false;
    const unsigned char type = ELF64_ST_TYPE(symbol->st_info);
    const unsigned char binding = ELF64_ST_BIND(symbol->st_info);
    const unsigned char visibility = ELF64_ST_VISIBILITY(symbol->st_other);
    if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol->st_shndx == SHN_UNDEF ||
        (binding != STB_GLOBAL && binding != STB_WEAK) ||
        (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
      return false;
    if (dynamic_.versions) {
      const std::optional<std::uint16_t> version =
          At<std::uint16_t>(*dynamic_.versions + index * sizeof(std::uint16_t));
      if (!version || (*version & 0x8000)) return false;
    }
    return TextIs(image_, strings_, symbol->st_name, name_);
  }

  bool InGnuHash(std::uint64_t table) const {
    const auto buckets = At<std::uint32_t>(table), first = At<std::uint32_t>(table + 4),
               bloomWords = At<std::uint32_t>(table + 8), shift = At<std::uint32_t>(table + 12);
    if (!buckets || !first || !bloomWords || !shift || *buckets == 0 || *bloomWords == 0)
      return false;
    const std::uint64_t hash = GnuHash(name_);
    // The filter: two bits of one word, both set for every name present.
    const auto word = At<std::uint64_t>(table + 16 + ((hash / 64) & (*bloomWords - 1)) * 8);
    const std::uint64_t second = *shift < 32 ? hash >> *shift : 0;
    if (!word || !((*word >> (hash % 64)) & (*word >> (second % 64)) & 1)) return false;
    const std::uint64_t bucketTable = table + 16 + std::uint64_t{*bloomWords} * 8;
    const auto start = At<std::uint32_t>(bucketTable + (hash % *buckets) * 4);
    if (!start || *start < *first) return false;
    // The chain holds each symbol's hash with its lowest bit set at the
    // chain's end; a chain that never ends runs into the end of the file.
    const std::uint64_t chains = bucketTable + std::uint64_t{*buckets} * 4;
    for (std::uint64_t index = *start;; ++index) {
      const auto chained = At<std::uint32_t>(chains + (index - *first) * 4);
      if (!chained) return false;
      if ((*chained | 1U) == (hash | 1U) && IsTheFunction(index)) return true;
      if (*chained & 1U) return false;
    }
  }

  bool InSysvHash(std::uint64_t table) const {
    const auto buckets = At<std::uint32_t>(table), chainLength = At<std::uint32_t>(table + 4);
    if (!buckets || !chainLength || *buckets == 0) return false;
    auto index = At<std::uint32_t>(table + 8 + std::uint64_t{SysvHash(name_) % *buckets} * 4);
    const std::uint64_t chains = table + 8 + std::uint64_t{*buckets} * 4;
    // The chains lie whole in the file, so that a chain that loops ends
    // after as many steps as the file holds entries.
    if (!InFile(chains, std::uint64_t{*chainLength} * 4)) return false;
    for (std::uint32_t steps = 0;
         index && *index != STN_UNDEF && *index < *chainLength && steps < *chainLength; ++steps) {
      if (IsTheFunction(*index)) return true;
      index = At<std::uint32_t>(chains + std::uint64_t{*index} * 4);
    }
    return false;
  }

  const ImageBytes& image_;
  const DynamicSection& dynamic_;
  FilePart strings_;
  const std::string& name_;
};

// The folders of a colon-separated list, empty ones left out.
std::vector<std::string> Folders(const std::string& list) {
  std::vector<std::string> folders;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

class ElfImage final : public ModuleImageReader {
public:
  std::optional<std::string> Problem(const ImageBytes& image) const override;
  bool ExportsFunction(const ImageBytes& image, const std::string& symbol) const override;
  LibraryDependencies Dependencies(const ImageBytes& image) const override;
  std::optional<std::uint64_t> SectionSize(const ImageBytes& image,
                                           const std::string& name) const override;
};

}  // namespace

std::optional<std::string> ElfImage::Problem(const ImageBytes& image) const {
  const Header read = ReadHeader(image);
  if (read.problem) return read.problem;
  const Elf64_Ehdr& header = read.header;
  const std::uint64_t size = image.Size();
  const std::string length = "is " + std::to_string(size) + " bytes long";
  if (header.e_phnum == 0) return std::nullopt;
  if (header.e_phentsize < sizeof(Elf64_Phdr))
    return "has program headers of " + std::to_string(header.e_phentsize) + " bytes, fewer than " +
           std::to_string(sizeof(Elf64_Phdr));
  const std::uint64_t tableEnd =
      header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
  if (header.e_phoff > size || tableEnd > size)
    return length + " and ends inside its program headers";
  for (std::uint16_t at = 0; at < header.e_phnum; ++at) {
    const auto segment =
        Load<Elf64_Phdr>(image, header.e_phoff + std::uint64_t{at} * header.e_phentsize);
    if (!segment) return length + " and ends inside its program headers";
    const bool whole = segment->p_offset <= size && segment->p_filesz <= size - segment->p_offset;
    if (segment->p_type == PT_DYNAMIC && !whole)
      return length + " and ends inside its dynamic section";
    if (segment->p_type == PT_LOAD && !whole)
      return length + ", shorter than its loadable segment " + std::to_string(at) +
             ", which ends at byte " + std::to_string(segment->p_offset + segment->p_filesz);
  }
  // A program built position-independent is of the type of a shared
  // library; its dynamic section tells it apart, and the loader refuses it.
  if (const std::optional<DynamicSection> dynamic = ReadDynamicSection(image);
      dynamic && (dynamic->flags & DF_1_PIE))
    return std::string("is not a 64-bit ELF file for ") + ThisMachine() +
           ": it is a program, not a shared library";
  return std::nullopt;
}

bool ElfImage::ExportsFunction(const ImageBytes& image, const std::string& symbol) const {
  const std::optional<DynamicSection> dynamic = ReadDynamicSection(image);
  if (!dynamic) return false;
  const std::optional<FilePart> strings = DynamicStrings(*dynamic);
  return strings && FunctionLookup(image, *dynamic, *strings, symbol).Found();
}

LibraryDependencies ElfImage::Dependencies(const ImageBytes& image) const {
  LibraryDependencies dependencies;
  const std::optional<DynamicSection> dynamic = ReadDynamicSection(image);
  const std::optional<FilePart> strings =
      dynamic ? DynamicStrings(*dynamic) : std::optional<FilePart>();
  if (!strings) return dependencies;
  for (const std::uint64_t at : dynamic->needed)
    if (std::optional<std::string> name = TextAt(image, *strings, at))
      dependencies.needed.push_back(std::move(*name));
  // The loader takes DT_RPATH only where there is no DT_RUNPATH.
  for (const std::uint64_t at : dynamic->runPath.empty() ? dynamic->rPath : dynamic->runPath)
    if (const std::optional<std::string> list = TextAt(image, *strings, at))
      for (std::string& folder : Folders(*list))
        if (dependencies.searchPaths.size() < LibraryDependencies::kMostNeeded)
          dependencies.searchPaths.push_back(std::move(folder));
  return dependencies;
}

std::optional<std::uint64_t> ElfImage::SectionSize(const ImageBytes& image,
                                                   const std::string& name) const {
  const Header read = ReadHeader(image);
  const Elf64_Ehdr& header = read.header;
  const std::uint64_t size = image.Size();
  if (read.problem || header.e_shoff == 0 || header.e_shentsize < sizeof(Elf64_Shdr) ||
      header.e_shoff > size ||
      std::uint64_t{header.e_shnum} * header.e_shentsize > size - header.e_shoff ||
      header.e_shstrndx >= header.e_shnum)
    return std::nullopt;
  const auto section = [&](std::uint64_t index) {
    return Load<Elf64_Shdr>(image, header.e_shoff + index * header.e_shentsize);
  };
  const std::optional<Elf64_Shdr> names = section(header.e_shstrndx);
  if (!names || names->sh_type != SHT_STRTAB || names->sh_offset > size ||
      names->sh_size > size - names->sh_offset)
    return std::nullopt;
  const FilePart table{names->sh_offset, names->sh_size};
  for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
    const std::optional<Elf64_Shdr> found = section(index);
    if (found && TextIs(image, table, found->sh_name, name)) return found->sh_size;
  }
  return std::nullopt;
}

const ModuleImageReader& ElfImageReader() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The object has no state to share between callers.
  static const ElfImage reader;
  return reader;
}
