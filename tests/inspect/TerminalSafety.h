#ifndef TerminalSafety_h
#define TerminalSafety_h

// What the tests and the fuzzers hold qor-inspect's text to, written apart
// from the tool's own escaping.

#include <cstddef>
#include <string>

// Whether `text` is well-formed UTF-8 without a control character (C0, DEL
// or C1) but the line feed, nor one that reorders or hides text (the
// direction marks, embeddings, overrides and isolates, the line and
// paragraph separators): what a terminal shows as it is.
inline bool IsSafeForATerminal(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xc2) || lead > 0xf4 || at + length > text.size()) return false;
    unsigned long point = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xc0) != 0x80) return false;
      point = point << 6 | (next & 0x3f);
    }
    if ((point < 0x20 && point != '\n') || (point >= 0x7f && point < 0xa0)) return false;
    if (point == 0x61c || point == 0x200e || point == 0x200f ||
        (point >= 0x2028 && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069))
      return false;
    at += length;
  }
  return true;
}

#endif
