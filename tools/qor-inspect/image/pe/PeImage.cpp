// The reading of a Windows image (PE, the DLL's format) before it is
// loaded. The layouts are read field by field at their offsets, so that
// the reader needs no system header and runs, and is fuzzed, anywhere.

#include "ModuleImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Offsets and sizes of the records that the reader looks at.
constexpr std::size_t kDosHeaderSize = 0x40;
constexpr std::size_t kNewHeaderOffset = 0x3C;  // where the PE signature is
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionSize = 40;
constexpr std::size_t kExportDirectorySize = 40;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint16_t kDllImage = 0x2000;  // IMAGE_FILE_DLL
constexpr std::uint32_t kExecutableSection = 0x20000000;

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kMachine = 0x8664;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::uint16_t kMachine = 0xAA64;
#else
#error "the PE reader knows no machine for this build"
#endif

struct MachineName {
  std::uint16_t machine;
  const char* name;
};

constexpr MachineName kMachineNames[] = {
    {0x8664, "x86-64"}, {0x14C, "32-bit x86"}, {0xAA64, "ARM64"}, {0x1C4, "32-bit ARM"}};

std::string Hexadecimal(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

std::string MachineText(std::uint16_t machine) {
  for (const MachineName& known : kMachineNames)
    if (known.machine == machine)
      return std::string(known.name) + " (machine " + Hexadecimal(machine) + ")";
  return "machine " + Hexadecimal(machine);
}

const char* ThisMachine() {
  for (const MachineName& known : kMachineNames)
    if (known.machine == kMachine) return known.name;
  return "this machine";
}

template <class Value>
std::optional<Value> At(const ImageBytes& image, std::uint64_t offset) {
  Value value{};
  if (!image.Read(offset, sizeof value, &value)) return std::nullopt;
  return value;  // little-endian, as every PE image is
}

bool Holds(const ImageBytes& image, std::uint64_t offset, std::uint64_t size) {
  return offset <= image.Size() && size <= image.Size() - offset;
}

struct Section {
  std::string name;
  std::uint32_t virtualSize, virtualAddress, rawSize, rawOffset, characteristics;
};

// The headers that the checks need, read where the image holds them.
struct Headers {
  std::uint64_t fileHeader = 0;
  std::uint64_t optionalHeader = 0;
  std::uint16_t optionalSize = 0;
  std::vector<Section> sections;  // at most 65535, of 40 bytes each
};

// Where the PE signature is, when the image has one.
std::optional<std::uint64_t> PeSignature(const ImageBytes& image) {
  char dos[2] = {};
  if (!Holds(image, 0, kDosHeaderSize) || !image.Read(0, 2, dos) || dos[0] != 'M' || dos[1] != 'Z')
    return std::nullopt;
  const std::optional<std::uint32_t> signature = At<std::uint32_t>(image, kNewHeaderOffset);
  char text[4] = {};
  if (!signature || !image.Read(*signature, 4, text) || std::memcmp(text, "PE\0\0", 4) != 0)
    return std::nullopt;
  return *signature;
}

// The headers, or why the image ends inside them.
std::optional<std::string> ReadHeaders(const ImageBytes& image, std::uint64_t signature,
                                       Headers& headers) {
  const std::string length = "is " + std::to_string(image.Size()) + " bytes long";
  headers.fileHeader = signature + 4;
  if (!Holds(image, headers.fileHeader, kFileHeaderSize))
    return length + " and ends inside its PE header";
  const auto sectionCount = *At<std::uint16_t>(image, headers.fileHeader + 2);
  headers.optionalSize = *At<std::uint16_t>(image, headers.fileHeader + 16);
  headers.optionalHeader = headers.fileHeader + kFileHeaderSize;
  const std::uint64_t table = headers.optionalHeader + headers.optionalSize;
  if (!Holds(image, headers.optionalHeader, headers.optionalSize) ||
      !Holds(image, table, std::uint64_t{sectionCount} * kSectionSize))
    return length + " and ends inside its section table";
  for (std::uint16_t at = 0; at < sectionCount; ++at) {
    const std::uint64_t entry = table + std::uint64_t{at} * kSectionSize;
    char name[8] = {};
    image.Read(entry, sizeof name, name);
    headers.sections.push_back(
        {std::string(name, strnlen(name, sizeof name)), *At<std::uint32_t>(image, entry + 8),
         *At<std::uint32_t>(image, entry + 12), *At<std::uint32_t>(image, entry + 16),
         *At<std::uint32_t>(image, entry + 20), *At<std::uint32_t>(image, entry + 36)});
  }
  return std::nullopt;
}

// The result points into `headers.sections` and is valid only while that vector is unchanged. It
// is null for an address in no section.
const Section* SectionOf(const Headers& headers, std::uint32_t rva) {
  for (const Section& section : headers.sections) {
    // Either size can be the larger: the raw one is rounded up for file alignment, the virtual one
    // may include a zero-filled tail.
    const std::uint64_t extent = std::max(section.virtualSize, section.rawSize);
    if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) return &section;
  }
  return nullptr;
}

// Where the image holds the `size` bytes at `rva`, or nothing.
std::optional<std::uint64_t> FileOffset(const ImageBytes& image, const Headers& headers,
                                        std::uint32_t rva, std::uint64_t size) {
  const Section* section = SectionOf(headers, rva);
  if (!section) return std::nullopt;
  const std::uint64_t into = rva - section->virtualAddress;
  if (into > section->rawSize || size > section->rawSize - into) return std::nullopt;
  const std::uint64_t offset = std::uint64_t{section->rawOffset} + into;
  if (!Holds(image, offset, size)) return std::nullopt;
  return offset;
}

// The headers of a DLL that this machine's loader takes, or why the image
// is none.
std::optional<std::string> HeadersOfDll(const ImageBytes& image, Headers& headers) {
  const std::string length = "is " + std::to_string(image.Size()) + " bytes long";
  const std::string notFor = std::string("is not a 64-bit PE file for ") + ThisMachine() + ": ";
  char dos[2] = {};
  if (!image.Read(0, 2, dos) || dos[0] != 'M' || dos[1] != 'Z')
    return notFor + "it has no DOS header";
  if (!Holds(image, 0, kDosHeaderSize)) return length + " and ends inside its DOS header";
  const auto signature = *At<std::uint32_t>(image, kNewHeaderOffset);
  if (!Holds(image, signature, 4)) return length + " and ends before its PE header";
  if (!PeSignature(image)) return notFor + "it is a DOS program";
  if (std::optional<std::string> problem = ReadHeaders(image, signature, headers)) return problem;
  const auto machine = *At<std::uint16_t>(image, headers.fileHeader);
  if (machine != kMachine) return notFor + "it is built for " + MachineText(machine);
  const std::optional<std::uint16_t> magic =
      headers.optionalSize >= 2 ? At<std::uint16_t>(image, headers.optionalHeader) : std::nullopt;
  if (magic == kPe32Magic) return notFor + "it is a 32-bit PE file";
  if (magic != kPe32PlusMagic) return notFor + "it has no PE32+ optional header";
  if (!(*At<std::uint16_t>(image, headers.fileHeader + 18) & kDllImage))
    return notFor + "it is a program, not a DLL";
  return std::nullopt;
}

class PeImage final : public ModuleImageReader {
public:
  std::optional<std::string> Problem(const ImageBytes& image) const override;
  bool ExportsFunction(const ImageBytes& image, const std::string& symbol) const override;
  LibraryDependencies Dependencies(const ImageBytes&) const override { return {}; }
  std::optional<std::uint64_t> SectionSize(const ImageBytes&, const std::string&) const override {
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string> PeImage::Problem(const ImageBytes& image) const {
  Headers headers;
  if (std::optional<std::string> problem = HeadersOfDll(image, headers)) return problem;
  for (std::size_t at = 0; at < headers.sections.size(); ++at) {
    const Section& section = headers.sections[at];
    if (!Holds(image, section.rawOffset, section.rawSize))
      return "is " + std::to_string(image.Size()) + " bytes long, shorter than its section " +
             std::to_string(at) + " (" + section.name + "), which ends at byte " +
             std::to_string(std::uint64_t{section.rawOffset} + section.rawSize);
  }
  return std::nullopt;
}

bool PeImage::ExportsFunction(const ImageBytes& image, const std::string& symbol) const {
  Headers headers;
  if (HeadersOfDll(image, headers)) return false;
  // The export directory is the first of the optional header's data
  // directories, which begin at 112 bytes in PE32+.
  constexpr std::uint64_t kDirectories = 112;
  if (headers.optionalSize < kDirectories + 8) return false;
  const auto exportRva = *At<std::uint32_t>(image, headers.optionalHeader + kDirectories);
  const auto exportSize = *At<std::uint32_t>(image, headers.optionalHeader + kDirectories + 4);
  const std::optional<std::uint64_t> directory =
      FileOffset(image, headers, exportRva, kExportDirectorySize);
  if (!directory) return false;
  const auto field = [&](std::uint64_t offset) {
    return *At<std::uint32_t>(image, *directory + offset);
  };
  const std::uint32_t functionCount = field(20), nameCount = field(24);
  const auto functions = FileOffset(image, headers, field(28), std::uint64_t{functionCount} * 4);
  const auto names = FileOffset(image, headers, field(32), std::uint64_t{nameCount} * 4);
  const auto ordinals = FileOffset(image, headers, field(36), std::uint64_t{nameCount} * 2);
  if (!functions || !names || !ordinals) return false;
  std::string found(symbol.size() + 1, '\0');
  for (std::uint32_t at = 0; at < nameCount; ++at) {
    const auto nameRva = *At<std::uint32_t>(image, *names + std::uint64_t{at} * 4);
    const std::optional<std::uint64_t> name =
        FileOffset(image, headers, nameRva, symbol.size() + 1);
    if (!name || !image.Read(*name, found.size(), found.data()) || found.back() != '\0' ||
        found.compare(0, symbol.size(), symbol) != 0)
      continue;
    const auto ordinal = *At<std::uint16_t>(image, *ordinals + std::uint64_t{at} * 2);
    if (ordinal >= functionCount) return false;
    const auto function = *At<std::uint32_t>(image, *functions + std::uint64_t{ordinal} * 4);
    // An address inside the export directory forwards to another library's
    // export; only code of this image's own is a function that it defines.
    if (function >= exportRva && function - exportRva < exportSize) return false;
    const Section* section = SectionOf(headers, function);
    return section && (section->characteristics & kExecutableSection) != 0;
  }
  return false;
}

const ModuleImageReader& PeImageReader() {
  static const PeImage reader;
  return reader;
}
