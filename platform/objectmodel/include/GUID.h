#ifndef GUID_h
#define GUID_h

#include "QORPlatformExport.h"

#if defined(_WIN32)

// On Windows the identifier is the system's own, so that a program may
// include <windows.h> before or after the platform's headers.
#include <windows.h>

#else

#include <cstdint>
#include <cstring>

// A 128-bit identifier of an interface or class, laid out as the platform's
// binary form: one 32-bit, two 16-bit and eight single-byte fields.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

static_assert(sizeof(GUID) == 16, "a GUID has no padding");

// Two 8-byte comparisons, once the compiler has inlined the memcmp.
inline bool operator==(const GUID& left, const GUID& right) {
  return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& left, const GUID& right) { return !(left == right); }

#endif

// Length of the textual form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", without terminator.
inline constexpr int QORGUIDTextLength = 36;

// Parses the textual form, optionally between braces, hex digits in either case.
// Returns false, leaving `out` unchanged, on any other text.
QOR_PLATFORM_API bool QORParseGUID(const char* text, GUID& out);

// Writes the textual form in upper case and a terminating NUL into `text`.
QOR_PLATFORM_API void QORFormatGUID(const GUID& id, char (&text)[QORGUIDTextLength + 1]);

#endif
