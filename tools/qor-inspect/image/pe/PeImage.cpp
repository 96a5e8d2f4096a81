// The reading of a Windows image (PE, the DLL's format) before it is
// loaded. The layouts are read field by field at their offsets, so that
// the reader needs no system header and runs, and is fuzzed, anywhere.

#include "ModuleImage.h"

#include <algorithm>
#include <cstdint>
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
constexpr std::uint32_t kExecutableSection = 0x20000000;

// Checks no bounds: the range must have passed Holds or FileOffset first. The copy allows for
// fields that are not aligned in the view.
template <class Value>
Value At(std::string_view image, std::uint64_t offset) {
  Value value{};
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;  // little-endian, as every PE image is
}

// Subtracts only after the offset is known to be within the image, so nothing wraps. In a 100-byte
// image, 4 bytes at 96 are held and 5 are not.
bool Holds(std::string_view image, std::uint64_t offset, std::uint64_t size) {
  return offset <= image.size() && size <= image.size() - offset;
}

struct Section {
  std::string name;
  std::uint32_t virtualSize, virtualAddress, rawSize, rawOffset, characteristics;
};

// The headers that the checks need, read where the image holds them.
struct Headers {
  // A position in the file, not an address in the loaded image. ReadHeaders fills these fields as
  // it goes, so they are incomplete when it returns a problem.
  std::uint64_t optionalHeader = 0;
  std::uint16_t optionalSize = 0;
  std::vector<Section> sections;
};

bool HasPeSignature(std::string_view image) {
  // The whole DOS header must be there before the signature's offset is read from it.
  if (!Holds(image, 0, kDosHeaderSize) || image.compare(0, 2, "MZ") != 0) return false;
  const auto signature = At<std::uint32_t>(image, kNewHeaderOffset);
  // The length is given explicitly because the signature contains zero bytes, at which a plain
  // literal would end.
  return Holds(image, signature, 4) &&
         image.compare(signature, 4, std::string_view("PE\0\0", 4)) == 0;
}

// The headers, or why the image ends inside them.
std::optional<std::string> ReadHeaders(std::string_view image, Headers& headers) {
  const std::string length = "is " + std::to_string(image.size()) + " bytes long";
  // HasPeSignature must have accepted the image, as this field is read without a check. It is
  // widened before the addition, so an offset near the 32-bit limit cannot wrap.
  const std::uint64_t fileHeader = std::uint64_t{At<std::uint32_t>(image, kNewHeaderOffset)} + 4;
  if (!Holds(image, fileHeader, kFileHeaderSize)) return length + " and ends inside its PE header";
  const auto sectionCount = At<std::uint16_t>(image, fileHeader + 2);
  headers.optionalSize = At<std::uint16_t>(image, fileHeader + 16);
  headers.optionalHeader = fileHeader + kFileHeaderSize;
  // The section table begins where the optional header's declared size ends. With the signature at
  // 0x80, the file header is at 0x84 and the optional header at 0x98; an optional size of 240 puts
  // the table at 0x188.
  const std::uint64_t table = headers.optionalHeader + headers.optionalSize;
  if (!Holds(image, headers.optionalHeader, headers.optionalSize) ||
      !Holds(image, table, std::uint64_t{sectionCount} * kSectionSize))
    return length + " and ends inside its section table";
  for (std::uint16_t at = 0; at < sectionCount; ++at) {
    const std::uint64_t entry = table + std::uint64_t{at} * kSectionSize;
    // The name field is padded with zeros but has no terminator when all 8 bytes are used; find
    // then returns npos and the whole field is taken.
    const std::string_view name = image.substr(entry, 8);
    // The values are matched to Section's members by position, so their order here must follow the
    // struct's.
    headers.sections.push_back(
        {std::string(name.substr(0, name.find('\0'))), At<std::uint32_t>(image, entry + 8),
         At<std::uint32_t>(image, entry + 12), At<std::uint32_t>(image, entry + 16),
         At<std::uint32_t>(image, entry + 20), At<std::uint32_t>(image, entry + 36)});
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
std::optional<std::uint64_t> FileOffset(std::string_view image, const Headers& headers,
                                        std::uint32_t rva, std::uint64_t size) {
  const Section* section = SectionOf(headers, rva);
  if (!section) return std::nullopt;
  const std::uint64_t into = rva - section->virtualAddress;
  // Addresses in the zero-filled tail have no bytes in the file. For a section at 0x1000 with
  // 0x200 raw bytes at file offset 0x400, 16 bytes at 0x1010 are found at 0x410, but 16 bytes at
  // 0x11F8 have only 8 left and give nothing.
  if (into > section->rawSize || size > section->rawSize - into) return std::nullopt;
  const std::uint64_t offset = std::uint64_t{section->rawOffset} + into;
  // The section's raw range is itself only a claim of the header, so the result is tested against
  // the image too.
  if (!Holds(image, offset, size)) return std::nullopt;
  return offset;
}

class PeImage final : public ModuleImageReader {
public:
  std::optional<std::string> Problem(std::string_view image) const override;
  bool ExportsFunction(std::string_view image, const std::string& symbol) const override;
  // This and SectionSize answer alike for every image, so a caller cannot take the empty answers
  // as findings about the file.
  LibraryDependencies Dependencies(std::string_view) const override { return {}; }
  std::optional<std::uint64_t> SectionSize(std::string_view, const std::string&) const override {
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string> PeImage::Problem(std::string_view image) const {
  if (image.compare(0, 2, "MZ") != 0) return std::nullopt;
  // HasPeSignature is false both for a file cut short and for one of another kind. The two length
  // tests before it tell them apart, so that truncation is reported.
  if (image.size() < kDosHeaderSize)
    return "is " + std::to_string(image.size()) + " bytes long and ends inside its DOS header";
  const auto signature = At<std::uint32_t>(image, kNewHeaderOffset);
  if (!Holds(image, signature, 4))
    return "is " + std::to_string(image.size()) + " bytes long and ends before its PE header";
  if (!HasPeSignature(image)) return std::nullopt;  // a DOS program: the loader refuses it
  Headers headers;
  if (std::optional<std::string> problem = ReadHeaders(image, headers)) return problem;
  for (std::size_t at = 0; at < headers.sections.size(); ++at) {
    const Section& section = headers.sections[at];
    // A section without raw data at offset 0 passes, since an empty range is always held there.
    if (!Holds(image, section.rawOffset, section.rawSize))
      return "is " + std::to_string(image.size()) + " bytes long, shorter than its section " +
             std::to_string(at) + " (" + section.name + "), which ends at byte " +
             std::to_string(std::uint64_t{section.rawOffset} + section.rawSize);
  }
  return std::nullopt;
}

bool PeImage::ExportsFunction(std::string_view image, const std::string& symbol) const {
  Headers headers;
  // The order matters: ReadHeaders may run only after the signature is accepted. A problem it
  // returns counts as true here and ends the search.
  if (!HasPeSignature(image) || ReadHeaders(image, headers)) return false;
  // The export directory is the first of the optional header's data
  // directories, which begin at 96 bytes in PE32 and at 112 in PE32+.
  if (headers.optionalSize < 2) return false;
  const auto magic = At<std::uint16_t>(image, headers.optionalHeader);
  // An unknown magic gives 0, which the next line refuses. The 8 bytes added there are the
  // directory's address and size, so PE32+ needs an optional header of at least 120 bytes.
  const std::uint64_t directories = magic == kPe32PlusMagic ? 112 : magic == kPe32Magic ? 96 : 0;
  if (directories == 0 || headers.optionalSize < directories + 8) return false;
  const auto exportRva = At<std::uint32_t>(image, headers.optionalHeader + directories);
  const auto exportSize = At<std::uint32_t>(image, headers.optionalHeader + directories + 4);
  const std::optional<std::uint64_t> directory =
      FileOffset(image, headers, exportRva, kExportDirectorySize);
  if (!directory) return false;
  // The directory holds the two counts at 20 and 24, then at 28, 32 and 36 the addresses of the
  // functions, the names and the ordinals.
  const auto functionCount = At<std::uint32_t>(image, *directory + 20);
  const auto nameCount = At<std::uint32_t>(image, *directory + 24);
  const auto functions = FileOffset(image, headers, At<std::uint32_t>(image, *directory + 28),
                                    std::uint64_t{functionCount} * 4);
  const auto names = FileOffset(image, headers, At<std::uint32_t>(image, *directory + 32),
                                std::uint64_t{nameCount} * 4);
  const auto ordinals = FileOffset(image, headers, At<std::uint32_t>(image, *directory + 36),
                                   std::uint64_t{nameCount} * 2);
  // Each array was located as a whole, so the loop can read any entry below its count without
  // another check.
  if (!functions || !names || !ordinals) return false;
  for (std::uint32_t at = 0; at < nameCount; ++at) {
    const auto nameRva = At<std::uint32_t>(image, *names + std::uint64_t{at} * 4);
    // Asks for one byte more than the symbol, for the terminator: without comparing it, "Run"
    // would match an export "RunAll".
    const std::optional<std::uint64_t> name =
        FileOffset(image, headers, nameRva, symbol.size() + 1);
    if (!name || image.compare(*name, symbol.size(), symbol) != 0 ||
        image[*name + symbol.size()] != '\0')
      continue;
    // The name's position selects an ordinal, and that ordinal is the index into the functions: a
    // name at position 2 whose ordinal entry is 5 has its address in functions[5].
    const auto ordinal = At<std::uint16_t>(image, *ordinals + std::uint64_t{at} * 2);
    if (ordinal >= functionCount) return false;
    const auto function = At<std::uint32_t>(image, *functions + std::uint64_t{ordinal} * 4);
    // An address inside the export directory forwards to another library's
    // export; only code of this image's own is a function that it defines.
    if (function >= exportRva && function - exportRva < exportSize) return false;
    // Data can be exported by name as well, so the address must lie in a section marked
    // executable.
    const Section* section = SectionOf(headers, function);
    return section && (section->characteristics & kExecutableSection) != 0;
  }
  return false;
}

const ModuleImageReader& PeImageReader() {
  static const PeImage reader;
  return reader;
}
