/*
 * Converts GUIDs to and from their 8-4-4-4-12 hex text, filling a local value while parsing so
 * that the caller's GUID changes only when the whole text is valid.
 */
#include "GUID.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits from `text`; false on any other character.
bool ReadHex(const char*& text, int digits, std::uint32_t& value) {
  // Each digit shifts the earlier ones up by four bits, so "1F" gives 1, then 1 << 4 | 15 = 31;
  // eight digits fill the value. On failure `text` has already moved past the bad character.
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = HexValue(*text++);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

}  // namespace

bool QORParseGUID(const char* text, GUID& out) {
  if (!text) return false;
  const bool braced = *text == '{';
  if (braced) ++text;
  // The opening brace is already skipped, so only the closing one adds to the length; trailing
  // characters are refused here.
  if (std::strlen(text) != static_cast<std::size_t>(QORGUIDTextLength) + (braced ? 1 : 0))
    return false;

  GUID parsed{};
  std::uint32_t value = 0;
  if (!ReadHex(text, 8, value) || *text++ != '-') return false;
  parsed.Data1 = value;
  if (!ReadHex(text, 4, value) || *text++ != '-') return false;
  parsed.Data2 = static_cast<std::uint16_t>(value);
  if (!ReadHex(text, 4, value) || *text++ != '-') return false;
  parsed.Data3 = static_cast<std::uint16_t>(value);
  for (int i = 0; i < 8; ++i) {
    // The last dash stands between the second and third bytes of Data4.
    if (i == 2 && *text++ != '-') return false;
    if (!ReadHex(text, 2, value)) return false;
    parsed.Data4[i] = static_cast<std::uint8_t>(value);
  }
  if (braced && *text != '}') return false;
  out = parsed;
  return true;
}

void QORFormatGUID(const GUID& id, char (&text)[QORGUIDTextLength + 1]) {
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(id.Data1), static_cast<unsigned>(id.Data2),
                static_cast<unsigned>(id.Data3), id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}
