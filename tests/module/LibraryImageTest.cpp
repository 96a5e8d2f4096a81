// What the built module's file shows: its exported names, its vtables and
// its registration table's section. The environment's BRENMOD_IMAGE_PATH
// names the file, so that one program checks the module and the same objects
// linked otherwise; by default it is the module itself.

#include "InterfaceTable.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kImage = [] {
  const char* path = std::getenv("BRENMOD_IMAGE_PATH");
  return std::string(path && path[0] ? path : BRENMOD_LIBRARY_PATH);
}();

std::string Output(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get()))
    output.append(buffer, count);
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string Demangle(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(
      abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 ? plain.get() : name;
}

struct Symbol {
  std::string name;  // mangled, without version
  long size;
  bool defined;
};

std::vector<Symbol> DynamicSymbols() {
  std::vector<Symbol> symbols;
  // "Num: Value Size Type Bind Vis Ndx Name"
  for (const std::string& line : Lines(Output("readelf --dyn-syms -W '" + kImage + "'"))) {
    std::istringstream fields(line);
    std::string number, value, size, type, bind, visibility, index, name;
    if (!(fields >> number >> value >> size >> type >> bind >> visibility >> index >> name))
      continue;
    if (number.back() != ':' || !std::isdigit(static_cast<unsigned char>(number[0]))) continue;
    name = name.substr(0, name.find('@'));
    symbols.push_back({name, std::strtol(size.c_str(), nullptr, 0), index != "UND"});
  }
  return symbols;
}

// Every name the module may export, as a pattern over demangled names.
const std::regex& PublicSurface() {
  static const std::regex surface(
      "IID_QORI\\w+"
      "|(QORI\\w+)::(ClassId|ClassName|MetaObject)\\(\\)"
      "|(QORI\\w+)::\\3\\((QORI\\w+ const&|QORI\\w+&&)?\\)"
      "|(QORI\\w+)::~\\5\\(\\)"
      "|(QORI\\w+)::operator=\\((QORI\\w+ const&|QORI\\w+&&)\\)"
      "|(vtable|typeinfo|typeinfo name) for QORI\\w+"
      "|QORI\\w+_var::__CastTo\\(IUnknown\\*\\)"
      "|ORVANTEC_VORTA_INTERNAL_Brenmod"
      "|QORNewDimActivation::(~?QORNewDimActivation|NoV4ContCreation|IsNewDimActivated"
      "|NoLdrLdcActivated|Slope|Depth|ActivateNewDim|DeactivatedNewDim)\\(\\)"
      "|QORNewDimActivation::operator=\\(QORNewDimActivation const&\\)"
      "|QOR2DLLoadServices::(Get2DLAppliContFromCompound\\(QORIContainer\\*, QORIContainer\\*\\*\\)"
      "|Get2DLContFromApplicativeContext\\(QORBaseUnknown\\*, QORIContainer\\*\\*\\)"
      "|Is2DLContLoaded\\(QORBaseUnknown\\*\\)"
      "|operator=\\(QOR2DLLoadServices const&\\)|operator=\\(QOR2DLLoadServices&&\\))"
      // What a sanitizer's instrumentation adds beside an exported object.
      "|__odr_asan[._]\\w+");
  return surface;
}

TEST(LibraryImageTest, ExportsThePublicSurfaceAndNothingElse) {
  std::set<std::string> exported;
  for (const Symbol& symbol : DynamicSymbols()) {
    if (!symbol.defined) continue;
    const std::string name = Demangle(symbol.name);
    EXPECT_TRUE(std::regex_match(name, PublicSurface())) << "exported but internal: " << name;
    exported.insert(name);
  }
  ASSERT_FALSE(exported.empty());

  auto expect = [&exported](const std::string& name, bool present) {
    EXPECT_EQ(exported.count(name), present ? 1u : 0u) << name;
  };
  expect("ORVANTEC_VORTA_INTERNAL_Brenmod", true);
  for (const InterfaceFacts& facts : kInterfaceTable) {
    const std::string name = facts.name;
    expect("IID_" + name, true);
    for (const char* member : {"ClassId()", "ClassName()", "MetaObject()"})
      expect(name + "::" + member, true);
    expect(name + "_var::__CastTo(IUnknown*)", facts.hasHandle);
  }
  for (const std::string& name :
       {std::string("QORI2DLAxisAccess"), std::string("QORIDftDittoVisuBase")}) {
    for (const std::string& member :
         {name + "()", name + "(" + name + " const&)", name + "(" + name + "&&)", "~" + name + "()",
          "operator=(" + name + " const&)", "operator=(" + name + "&&)"})
      expect(name + "::" + member, true);
    expect("vtable for " + name, true);
    expect("typeinfo for " + name, true);
  }
  for (const char* member :
       {"QORNewDimActivation()", "~QORNewDimActivation()", "operator=(QORNewDimActivation const&)",
        "NoV4ContCreation()", "IsNewDimActivated()", "NoLdrLdcActivated()", "Slope()", "Depth()",
        "ActivateNewDim()", "DeactivatedNewDim()"})
    expect(std::string("QORNewDimActivation::") + member, true);
  for (const char* member : {"Get2DLAppliContFromCompound(QORIContainer*, QORIContainer**)",
                             "Get2DLContFromApplicativeContext(QORBaseUnknown*, QORIContainer**)",
                             "Is2DLContLoaded(QORBaseUnknown*)"})
    expect(std::string("QOR2DLLoadServices::") + member, true);
  expect("IID_QORIDftDittoVisuBase", false);
  expect("QORIDftDittoVisuBase::MetaObject()", false);
}

// A vtable holds the offset to top, the typeinfo, the sixteen inherited
// operations (the destructor takes two slots) and the interface's own.
TEST(LibraryImageTest, EachVtableEndsWithTheInterfacesOwnOperations) {
  std::vector<InterfaceFacts> classes(std::begin(kInterfaceTable), std::end(kInterfaceTable));
  classes.push_back({"QORIDftDittoVisuBase", "", 3, false});
  const std::vector<Symbol> symbols = DynamicSymbols();
  for (const InterfaceFacts& facts : classes) {
    SCOPED_TRACE(facts.name);
    const std::string vtable = "vtable for " + std::string(facts.name);
    long size = -1;
    for (const Symbol& symbol : symbols)
      if (symbol.defined && Demangle(symbol.name) == vtable) size = symbol.size;
    EXPECT_EQ(size, static_cast<long>((2 + 17 + facts.ownOperations) * sizeof(void*)));
  }
}

struct Section {
  std::string index;
  unsigned long address = 0;
  unsigned long size = 0;
};

// The sections named `wanted`, from "[Nr] Name Type Address Off Size ..." lines.
std::vector<Section> SectionsNamed(const std::string& wanted) {
  std::vector<Section> found;
  for (const std::string& line : Lines(Output("readelf -SW '" + kImage + "'"))) {
    const std::size_t open = line.find('['), close = line.find(']');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    std::string name, type, address, offset, size;
    if (!(fields >> name >> type >> address >> offset >> size) || name != wanted) continue;
    std::string index = line.substr(open + 1, close - open - 1);
    index.erase(0, index.find_first_not_of(' '));
    found.push_back({index, std::stoul(address, nullptr, 16), std::stoul(size, nullptr, 16)});
  }
  return found;
}

TEST(LibraryImageTest, TheRegistrationTableIsASectionOfAPointerAnEntryMappedReadOnly) {
  const std::vector<Section> tables = SectionsNamed("zukom");
  ASSERT_EQ(tables.size(), 1u);
  const Section& table = tables[0];
  EXPECT_EQ(table.size, kTableEntries * sizeof(void*));

  // Inside the segment that the loader makes read-only after relocation.
  unsigned long relroStart = 0, relroSize = 0;
  for (const std::string& line : Lines(Output("readelf -lW '" + kImage + "'"))) {
    std::istringstream fields(line);
    std::string type, offset, virtualAddress, physicalAddress, fileSize, memorySize;
    if (fields >> type >> offset >> virtualAddress >> physicalAddress >> fileSize >> memorySize &&
        type == "GNU_RELRO") {
      relroStart = std::stoul(virtualAddress, nullptr, 16);
      relroSize = std::stoul(memorySize, nullptr, 16);
    }
  }
  ASSERT_NE(relroSize, 0u);
  EXPECT_GE(table.address, relroStart);
  EXPECT_LE(table.address + table.size, relroStart + relroSize);

  // The section holds the table and nothing else: one object, the two end
  // marks and one entry per interface, each one pointer.
  std::map<unsigned long, std::string> functions;  // .symtab functions by address
  std::vector<std::string> objects;
  for (const std::string& line : Lines(Output("readelf -sW '" + kImage + "'"))) {
    std::istringstream fields(line);
    std::string number, value, size, type, bind, visibility, index, name;
    if (!(fields >> number >> value >> size >> type >> bind >> visibility >> index >> name))
      continue;
    if (type == "FUNC" && index != "UND") functions[std::stoul(value, nullptr, 16)] = name;
    if (index == table.index && type == "OBJECT") {
      objects.push_back(name);
      EXPECT_EQ(std::stoul(value, nullptr, 16), table.address) << name;
      EXPECT_EQ(std::stoul(size), kTableEntries * sizeof(void*)) << name;
    }
  }
  EXPECT_EQ(objects.size(), 1u);

  // What the loader writes into each entry: a relative relocation to the
  // registration function of the interface at that position, none into the
  // end marks, which hold null.
  std::map<unsigned long, unsigned long> relocated;  // entry address -> target
  for (const std::string& line : Lines(Output("readelf -rW '" + kImage + "'"))) {
    std::istringstream fields(line);
    std::string offset, info, type, addend;
    if (fields >> offset >> info >> type >> addend && type == "R_X86_64_RELATIVE")
      relocated[std::stoul(offset, nullptr, 16)] = std::stoul(addend, nullptr, 16);
  }
  const unsigned long entrySize = sizeof(void*);
  EXPECT_EQ(relocated.count(table.address), 0u);
  EXPECT_EQ(relocated.count(table.address + (kTableEntries - 1) * entrySize), 0u);
  for (std::size_t i = 1; i <= kInterfaceCount; ++i) {
    const std::string interface = kInterfaceTable[i - 1].name;
    SCOPED_TRACE("entry " + std::to_string(i));
    const auto entry = relocated.find(table.address + i * entrySize);
    ASSERT_NE(entry, relocated.end());
    EXPECT_EQ(Demangle(functions[entry->second]), "Brenmod::QORRegister_" + interface + "()");
  }
  std::string marks;
  for (const std::string& line : Lines(Output("readelf -x zukom '" + kImage + "'")))
    if (line.rfind("  0x", 0) == 0) marks += line.substr(13, 35);
  marks.erase(std::remove(marks.begin(), marks.end(), ' '), marks.end());
  ASSERT_EQ(marks.size(), kTableEntries * entrySize * 2);
  EXPECT_EQ(marks.substr(0, entrySize * 2), std::string(entrySize * 2, '0'));
  EXPECT_EQ(marks.substr((kTableEntries - 1) * entrySize * 2), std::string(entrySize * 2, '0'));
}

TEST(LibraryImageTest, TheModuleRegistersNoExitTimeAction) {
  for (const Symbol& symbol : DynamicSymbols()) {
    if (symbol.defined) continue;
    EXPECT_NE(symbol.name, "__cxa_atexit");
    EXPECT_NE(symbol.name, "atexit");
    EXPECT_NE(symbol.name, "__cxa_thread_atexit_impl");
  }
}

// The class-level queries promise one read and a test once the metaclass
// exists. A call from inside the module to its own exported MetaObject goes
// through the PLT (an exported function may be interposed), which the lazy
// binding shows as a jump-slot relocation naming it.
TEST(LibraryImageTest, NoClassLevelQueryIsCalledThroughTheProcedureLinkageTable) {
  std::set<std::string> classLevelQueries;
  for (const InterfaceFacts& facts : kInterfaceTable)
    for (const char* member : {"::ClassId()", "::ClassName()", "::MetaObject()"})
      classLevelQueries.insert(facts.name + std::string(member));
  int jumpSlots = 0;
  // "Offset Info Type Symbol's-value Symbol's-name + Addend"
  for (const std::string& line : Lines(Output("readelf -rW '" + kImage + "'"))) {
    std::istringstream fields(line);
    std::string offset, info, type, value, name;
    if (!(fields >> offset >> info >> type >> value >> name) || type != "R_X86_64_JUMP_SLOT")
      continue;
    ++jumpSlots;
    const std::string demangled = Demangle(name.substr(0, name.find('@')));
    EXPECT_EQ(classLevelQueries.count(demangled), 0u) << demangled;
  }
  // The module does call the platform through the PLT: the relocations were read.
  EXPECT_GT(jumpSlots, 0);
}

}  // namespace
