// The ELF reader over the build's libraries and copies of them changed
// byte by byte: what it refuses, what it finds exported, what it reads.

#include "ChildProcess.h"
#include "CountingBytes.h"
#include "ModuleImage.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const ModuleImageReader& kReader = ElfImageReader();
const std::string kNotFor = "is not a 64-bit ELF file for x86-64: ";

std::string Brenmod() { return ReadBytes(BuiltFile(UNIT_BRENMOD_FILE)); }

std::string Patched(std::string bytes, std::size_t offset,
                    std::initializer_list<unsigned char> values) {
  for (const unsigned char value : values) bytes[offset++] = static_cast<char>(value);
  return bytes;
}

std::optional<std::string> ProblemOf(const std::string& bytes) {
  return kReader.Problem(BytesInMemory(bytes));
}

TEST(ElfImageTest, OnlyASharedLibraryOfThisMachineWholeInTheFileIsLeftToTheLoader) {
  const std::string brenmod = Brenmod();
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {"the module", brenmod, std::nullopt},
      {"32-bit", Patched(brenmod, 4, {1}), kNotFor + "it is a 32-bit ELF file"},
      {"big-endian", Patched(brenmod, 5, {2}), kNotFor + "it is big-endian"},
      {"another ELF version", Patched(brenmod, 6, {0}), kNotFor + "its ELF version is 0"},
      {"AArch64", Patched(brenmod, 18, {183, 0}),
       kNotFor + "it is built for AArch64 (machine 183)"},
      {"32-bit x86", Patched(brenmod, 18, {3, 0}),
       kNotFor + "it is built for 32-bit x86 (machine 3)"},
      {"a program", Patched(brenmod, 16, {2, 0}),
       kNotFor + "it is a program, not a shared library"},
      {"an object file", Patched(brenmod, 16, {1, 0}),
       kNotFor + "it is an object file, not a shared library"},
      {"no ELF magic", Patched(brenmod, 3, {'G'}), kNotFor + "it has no ELF header"},
      {"text", "This text stands where a library should.\n", kNotFor + "it has no ELF header"},
      {"empty", "", kNotFor + "it has no ELF header"},
      {"the magic alone",
       "\x7f"
       "ELF",
       "is 4 bytes long and ends inside its ELF header"},
      {"cut in its header", brenmod.substr(0, 40),
       "is 40 bytes long and ends inside its ELF header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProblemOf(c.bytes), c.problem);
  }
  // This test, a program built position-independent.
  EXPECT_EQ(ProblemOf(ReadBytes(SelfPath())), kNotFor + "it is a program, not a shared library");
  const std::optional<std::string> cut = ProblemOf(brenmod.substr(0, 20000));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->rfind("is 20000 bytes long, shorter than its loadable segment ", 0), 0u) << *cut;
}

TEST(ElfImageTest, AFunctionIsExportedWhereTheLoadersLookupFindsItDefined) {
  struct Case {
    const char* library;  // a fixture's, or null for Brenmod
    const char* symbol;
    bool exported;
  };
  const Case cases[] = {
      {nullptr, "ORVANTEC_VORTA_INTERNAL_Brenmod", true},
      {nullptr, "ORVANTEC_VORTA_INTERNAL_Brenmo", false},
      {nullptr, "ORVANTEC_VORTA_INTERNAL_Brenmodx", false},
      {"NoMarker", "InspectFixtureAnswer", true},
      {"NoMarker", "ORVANTEC_VORTA_INTERNAL_NoMarker", false},
      {"DataMarker", "ORVANTEC_VORTA_INTERNAL_DataMarker", false},  // an object
      // Needed from the library that defines it, not defined itself.
      {"ForeignMarker", "ORVANTEC_VORTA_INTERNAL_ForeignMarker", false},
      {"MarkerProvider", "ORVANTEC_VORTA_INTERNAL_ForeignMarker", true},
      {"CxxMarker", "ORVANTEC_VORTA_INTERNAL_CxxMarker", false},
      {"CxxMarker", "_Z33ORVANTEC_VORTA_INTERNAL_CxxMarkerv", true},
      // Brenmod has a GNU hash table only, this one a SysV one only.
      {"SysvHashed", "ORVANTEC_VORTA_INTERNAL_SysvHashed", true},
      {"SysvHashed", "ORVANTEC_VORTA_INTERNAL_Sysvhashed", false},
      {"SysvHashed", "ORVANTEC_VORTA_INTERNAL_ForeignMarker", false},  // needed, not defined
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library ? c.library : "Brenmod") + " " + c.symbol);
    const std::string bytes = c.library ? ReadBytes(FixtureLibrary(c.library)) : Brenmod();
    EXPECT_EQ(kReader.ExportsFunction(BytesInMemory(bytes), c.symbol), c.exported);
  }
  // Nothing of another machine is read as exported.
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(Patched(Brenmod(), 18, {183, 0})),
                                       "ORVANTEC_VORTA_INTERNAL_Brenmod"));
}

// Where the hash table `tag` (DT_GNU_HASH, DT_HASH) of the library `bytes`
// lies in its file, found as the loader finds it: through the dynamic
// section and the segments.
std::size_t HashTableOffset(const std::string& bytes, std::int64_t tag) {
  Elf64_Ehdr header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  for (std::size_t at = 0; at < segments.size(); ++at)
    std::memcpy(&segments[at], bytes.data() + header.e_phoff + at * header.e_phentsize,
                sizeof(Elf64_Phdr));
  for (const Elf64_Phdr& dynamic : segments) {
    if (dynamic.p_type != PT_DYNAMIC) continue;
    for (std::size_t at = 0; at < dynamic.p_filesz / sizeof(Elf64_Dyn); ++at) {
      Elf64_Dyn entry{};
      std::memcpy(&entry, bytes.data() + dynamic.p_offset + at * sizeof entry, sizeof entry);
      if (entry.d_tag != tag) continue;
      for (const Elf64_Phdr& load : segments)
        if (load.p_type == PT_LOAD && entry.d_un.d_ptr >= load.p_vaddr &&
            entry.d_un.d_ptr < load.p_vaddr + load.p_filesz)
          return load.p_offset + (entry.d_un.d_ptr - load.p_vaddr);
    }
  }
  throw std::runtime_error("no such hash table");
}

// The loader finds nothing that its hash table leaves out: neither may the
// check.
TEST(ElfImageTest, ANameThatTheHashTableLeavesOutIsNotExported) {
  const std::string marker = "ORVANTEC_VORTA_INTERNAL_Brenmod";
  const std::string brenmod = Brenmod();
  const std::size_t table = HashTableOffset(brenmod, DT_GNU_HASH);
  std::uint32_t bloomWords = 0;
  std::memcpy(&bloomWords, brenmod.data() + table + 8, sizeof bloomWords);
  std::string filtered = brenmod;
  std::memset(filtered.data() + table + 16, 0, std::size_t{bloomWords} * 8);
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(filtered), marker));
  const std::string noBuckets = Patched(brenmod, table, {0, 0, 0, 0});
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(noBuckets), marker));
  EXPECT_TRUE(kReader.ExportsFunction(BytesInMemory(brenmod), marker));
}

// A chain of the SysV hash table that leads back to itself, in a table
// that claims more entries than the file holds, ends the lookup at once.
TEST(ElfImageTest, AHashChainThatLoopsEndsTheLookup) {
  std::string bytes = ReadBytes(FixtureLibrary("SysvHashed"));
  const std::size_t table = HashTableOffset(bytes, DT_HASH);
  std::uint32_t buckets = 0;
  std::memcpy(&buckets, bytes.data() + table, sizeof buckets);
  const std::string absent = "ORVANTEC_VORTA_INTERNAL_Absent";
  std::uint32_t hash = 0;
  for (const unsigned char c : absent) {
    hash = (hash << 4) + c;
    const std::uint32_t high = hash & 0xf0000000U;
    hash ^= high >> 24;
    hash &= ~high;
  }
  // Its bucket starts at symbol 1, whose chain leads to symbol 1.
  const std::size_t bucket = table + 8 + (hash % buckets) * 4;
  const std::size_t chains = table + 8 + std::size_t{buckets} * 4;
  bytes = Patched(bytes, bucket, {1, 0, 0, 0});
  bytes = Patched(bytes, chains + 4, {1, 0, 0, 0});
  bytes = Patched(bytes, table + 4, {0xff, 0xff, 0xff, 0xff});  // 2^32 - 1 entries
  EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(bytes), absent));
}

// A dynamic section cut short by the end of the file: what its last entry
// says would depend on what follows.
TEST(ElfImageTest, ADynamicSectionCutShortIsAProblemAndNoTable) {
  const std::string brenmod = Brenmod();
  Elf64_Ehdr header{};
  std::memcpy(&header, brenmod.data(), sizeof header);
  for (std::size_t at = 0; at < header.e_phnum; ++at) {
    Elf64_Phdr segment{};
    const std::size_t offset = header.e_phoff + at * header.e_phentsize;
    std::memcpy(&segment, brenmod.data() + offset, sizeof segment);
    if (segment.p_type != PT_DYNAMIC) continue;
    // Every loadable segment said to end where the file now does.
    std::string cut = brenmod.substr(0, segment.p_offset + segment.p_filesz / 2);
    for (std::size_t load = 0; load < header.e_phnum; ++load) {
      Elf64_Phdr part{};
      const std::size_t where = header.e_phoff + load * header.e_phentsize;
      std::memcpy(&part, cut.data() + where, sizeof part);
      if (part.p_type != PT_LOAD || part.p_offset + part.p_filesz <= cut.size()) continue;
      part.p_filesz = part.p_offset < cut.size() ? cut.size() - part.p_offset : 0;
      std::memcpy(cut.data() + where, &part, sizeof part);
    }
    EXPECT_EQ(ProblemOf(cut), "is " + std::to_string(cut.size()) +
                                  " bytes long and ends inside its dynamic section");
    EXPECT_FALSE(kReader.ExportsFunction(BytesInMemory(cut), "ORVANTEC_VORTA_INTERNAL_Brenmod"));
    EXPECT_TRUE(kReader.Dependencies(BytesInMemory(cut)).needed.empty());
    return;
  }
  FAIL() << "no dynamic section";
}

TEST(ElfImageTest, DependenciesAreTheNeededLibrariesAndTheFoldersTheLibraryNames) {
  const LibraryDependencies origin =
      kReader.Dependencies(BytesInMemory(ReadBytes(FixtureLibrary("OriginUser"))));
  EXPECT_NE(std::find(origin.needed.begin(), origin.needed.end(), "libMarkerProvider.so"),
            origin.needed.end());
  EXPECT_EQ(origin.searchPaths, std::vector<std::string>{"$ORIGIN"});
  const LibraryDependencies brenmod = kReader.Dependencies(BytesInMemory(Brenmod()));
  EXPECT_NE(std::find(brenmod.needed.begin(), brenmod.needed.end(), "libc.so.6"),
            brenmod.needed.end());
  EXPECT_TRUE(kReader.Dependencies(BytesInMemory("not a library")).needed.empty());
}

TEST(ElfImageTest, ASectionIsFoundByItsName) {
  const std::string bytes = Brenmod();
  const BytesInMemory brenmod(bytes);
  const std::optional<std::uint64_t> table = kReader.SectionSize(brenmod, "zukom");
  ASSERT_TRUE(table);
  EXPECT_GT(*table, 0u);
  EXPECT_EQ(*table % sizeof(void*), 0u);
  EXPECT_FALSE(kReader.SectionSize(brenmod, "zuko"));
  EXPECT_FALSE(kReader.SectionSize(brenmod, "nosuch"));
}

// What a check asks of the reader, on the module made to look 1 GiB long
// as a sparse file would: a few of its first pages, whatever its size.
TEST(ElfImageTest, TheReaderReadsTheHeadersAndTablesItNeedsAndNoMore) {
  const std::string brenmod = Brenmod();
  const CountingBytes huge(brenmod, std::uint64_t{1} << 30);
  EXPECT_FALSE(kReader.Problem(huge));
  EXPECT_TRUE(kReader.ExportsFunction(huge, "ORVANTEC_VORTA_INTERNAL_Brenmod"));
  EXPECT_FALSE(kReader.Dependencies(huge).needed.empty());
  EXPECT_TRUE(kReader.SectionSize(huge, "zukom"));
  EXPECT_LT(huge.bytesRead, 16u * 1024) << huge.reads << " reads";
}

}  // namespace
