/*
 * Checks and repairs UTF-8 one sequence at a time. Utf8SequenceAt judges the bytes at the front of
 * a view, and the two loops below step by the size of its answer, whose sign tells good from bad.
 * Both pass over ASCII without a call.
 */
#include "Utf8.h"

int Utf8SequenceAt(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 could start only overlong forms, so they end in the -1 below, as do stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int at = 1; at < length; ++at) {
    // Text that ends early counts like a wrong byte: E2 82 alone gives -2, while E2 41 gives -1
    // and leaves 41 to be read next.
    if (static_cast<std::size_t>(at) >= text.size()) return -at;
    const unsigned char next = byte(static_cast<std::size_t>(at));
    if (at == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return -at;
  }
  return length;
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const int length = Utf8SequenceAt(text.substr(at));
    if (length < 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

void AppendWellFormedUtf8(std::string& out, std::string_view text) {
  std::size_t plain = 0;  // where the bytes not yet copied start
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const int length = Utf8SequenceAt(text.substr(at));
    if (length > 0) {
      at += static_cast<std::size_t>(length);
      continue;
    }
    out.append(text, plain, at - plain);
    out += kReplacementCharacter;
    at += static_cast<std::size_t>(-length);
    plain = at;
  }
  out.append(text, plain, text.size() - plain);
}
