// The PE reader over a DLL made here, field by field, and copies of it
// changed: what it refuses, and what it finds exported.

#include "ModuleImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

const ModuleImageReader& kReader = PeImageReader();
const std::string kNotFor = "is not a 64-bit PE file for x86-64: ";

// Where the parts of the DLL lie: the headers, then a code section at RVA
// 0x1000 and an export section at 0x2000, each 0x200 bytes of the file.
constexpr std::size_t kFileHeader = 0x44;
constexpr std::size_t kOptionalHeader = kFileHeader + 20;
constexpr std::size_t kOptionalSize = 240;
constexpr std::size_t kSections = kOptionalHeader + kOptionalSize;
constexpr std::size_t kCodeOffset = 0x200, kExportOffset = 0x400, kEnd = 0x600;
constexpr std::uint32_t kCodeRva = 0x1000, kExportRva = 0x2000;

void Put(std::string& image, std::size_t offset, std::uint64_t value, int bytes) {
  for (int at = 0; at < bytes; ++at) image[offset + at] = static_cast<char>(value >> (8 * at));
}

// A PE32+ DLL for x86-64 that exports "Exported" from its code and
// forwards "Forwarded" to another library's export.
std::string Dll() {
  std::string image(kEnd, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put(image, 0x3C, 0x40, 4);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  Put(image, kFileHeader, 0x8664, 2);
  Put(image, kFileHeader + 2, 2, 2);  // sections
  Put(image, kFileHeader + 16, kOptionalSize, 2);
  Put(image, kFileHeader + 18, 0x2022, 2);  // a DLL, executable, large addresses
  Put(image, kOptionalHeader, 0x20B, 2);    // PE32+
  Put(image, kOptionalHeader + 112, kExportRva, 4);
  Put(image, kOptionalHeader + 116, 0x100, 4);
  const auto section = [&](int index, const char* name, std::uint32_t rva, std::size_t offset,
                           std::uint32_t characteristics) {
    const std::size_t entry = kSections + static_cast<std::size_t>(index) * 40;
    image.replace(entry, std::string(name).size(), name);
    Put(image, entry + 8, 0x200, 4);
    Put(image, entry + 12, rva, 4);
    Put(image, entry + 16, 0x200, 4);
    Put(image, entry + 20, offset, 4);
    Put(image, entry + 36, characteristics, 4);
  };
  section(0, ".text", kCodeRva, kCodeOffset, 0x60000020);
  section(1, ".edata", kExportRva, kExportOffset, 0x40000040);
  // The directory, then its tables: two functions, two names, ordinals.
  const std::size_t directory = kExportOffset;
  Put(image, directory + 20, 2, 4);
  Put(image, directory + 24, 2, 4);
  Put(image, directory + 28, kExportRva + 0x40, 4);
  Put(image, directory + 32, kExportRva + 0x48, 4);
  Put(image, directory + 36, kExportRva + 0x50, 4);
  Put(image, directory + 0x40, kCodeRva + 0x10, 4);    // Exported: code
  Put(image, directory + 0x44, kExportRva + 0x80, 4);  // Forwarded: "Other.Name"
  Put(image, directory + 0x48, kExportRva + 0x60, 4);
  Put(image, directory + 0x4C, kExportRva + 0x70, 4);
  Put(image, directory + 0x50, 0, 2);
  Put(image, directory + 0x52, 1, 2);
  image.replace(directory + 0x60, 9, std::string("Exported\0", 9));
  image.replace(directory + 0x70, 10, std::string("Forwarded\0", 10));
  image.replace(directory + 0x80, 11, std::string("Other.Name\0", 11));
  return image;
}

std::string Patched(std::string image, std::size_t offset, std::uint64_t value, int bytes) {
  Put(image, offset, value, bytes);
  return image;
}

std::optional<std::string> ProblemOf(const std::string& image) {
  return kReader.Problem(BytesInMemory(image));
}

TEST(PeImageTest, OnlyADllOfThisMachineWholeInTheFileIsLeftToTheLoader) {
  const std::string dll = Dll();
  struct Case {
    const char* what;
    std::string image;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"the DLL", dll, std::nullopt},
      {"32-bit x86", Patched(dll, kFileHeader, 0x14C, 2),
       kNotFor + "it is built for 32-bit x86 (machine 0x14c)"},
      {"ARM64", Patched(dll, kFileHeader, 0xAA64, 2),
       kNotFor + "it is built for ARM64 (machine 0xaa64)"},
      {"PE32", Patched(dll, kOptionalHeader, 0x10B, 2), kNotFor + "it is a 32-bit PE file"},
      {"a program", Patched(dll, kFileHeader + 18, 0x0022, 2),
       kNotFor + "it is a program, not a DLL"},
      {"a DOS program", Patched(dll, 0x40, 0, 4), kNotFor + "it is a DOS program"},
      {"no DOS header", Patched(dll, 0, 0, 2), kNotFor + "it has no DOS header"},
      {"text", "This text stands where a DLL should.\n", kNotFor + "it has no DOS header"},
      {"cut in its DOS header", dll.substr(0, 40),
       "is 40 bytes long and ends inside its DOS header"},
      {"cut in its section table", dll.substr(0, kSections + 20),
       "is " + std::to_string(kSections + 20) + " bytes long and ends inside its section table"},
      {"cut in its exports", dll.substr(0, kExportOffset + 0x100),
       "is " + std::to_string(kExportOffset + 0x100) +
           " bytes long, shorter than its section 1 (.edata), which ends at byte " +
           std::to_string(kEnd)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProblemOf(c.image), c.problem);
  }
}

TEST(PeImageTest, AFunctionIsExportedWhenItsCodeIsTheDllsOwn) {
  const std::string dll = Dll();
  EXPECT_TRUE(kReader.ExportsFunction(BytesInMemory(dll), "Exported"));
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(dll), "Forwarded"));
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(dll), "Export"));
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(dll), "Exportedx"));
  // With its exports in code, the forwarded one still is none of its own.
  const std::size_t exportCharacteristics = kSections + 40 + 36;
  const std::string exportsInCode = Patched(dll, exportCharacteristics, 0x60000020, 4);
  EXPECT_TRUE(kReader.ExportsFunction(BytesInMemory(exportsInCode), "Exported"));
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(exportsInCode), "Forwarded"));
  // Its code section made data: what it exports there is no function.
  const std::size_t codeCharacteristics = kSections + 36;
  EXPECT_FALSE(kReader.ExportsFunction(
      BytesInMemory(Patched(dll, codeCharacteristics, 0x40000040, 4)), "Exported"));
  // Nothing of another machine is read as exported.
  EXPECT_FALSE(
      kReader.ExportsFunction(BytesInMemory(Patched(dll, kFileHeader, 0x14C, 2)), "Exported"));
}

}  // namespace
