// Compiled once per case of tests/module/CMakeLists.txt with IDENTIFIER_TEXT
// set: well-formed text must compile to the identifier it spells,
// malformed text must not compile at all.

#include "QORInterfaceDefinition.h"

namespace {

constexpr GUID kIdentifier = QORMakeGUID(IDENTIFIER_TEXT);

#ifdef EXPECTED_DATA1
static_assert(kIdentifier.Data1 == EXPECTED_DATA1);
static_assert(kIdentifier.Data2 == 0xB66A && kIdentifier.Data3 == 0x412C);
static_assert(kIdentifier.Data4[0] == 0xBD && kIdentifier.Data4[1] == 0xBD);
static_assert(kIdentifier.Data4[2] == 0x60 && kIdentifier.Data4[7] == 0xB9);
#endif

}  // namespace

const GUID& IdentifierTextUnderTest() { return kIdentifier; }
