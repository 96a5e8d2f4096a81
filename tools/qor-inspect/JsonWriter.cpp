/*
 * Builds an indented JSON text piece by piece and turns arbitrary bytes into valid JSON strings.
 * The stack of open levels and the pending-key flag decide what goes in front of a value: nothing
 * after a key, otherwise a comma where needed, a line break and the indentation. Callers open and
 * close brackets in matching order, and write a key inside an object before its value, because the
 * writer does not check this.
 */
#include "JsonWriter.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence that starts at `text[at]`, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // These bounds narrow the second byte alone: E0 A0 80 is U+0800, the first character that
    // needs three bytes, and ED 9F BF is U+D7FF, the last before the surrogates.
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return 0;
  }
  // This must come before the reads below, which would otherwise run past the end of a truncated
  // sequence.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < secondLow || byte(at + 1) > secondHigh) return 0;
  for (std::size_t index = at + 2; index < at + length; ++index)
    if (byte(index) < 0x80 || byte(index) > 0xBF) return 0;
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else if (const std::size_t length = Utf8SequenceLength(text, at)) {
          out.append(text, at, length);
          at += length;
          continue;
        } else {
          // One replacement stands for one byte, and scanning resumes at the next: E2 82 41
          // becomes two replacements and then A.
          out += "\\ufffd";
        }
    }
    ++at;
  }
  out += '"';
}

void JsonWriter::NewLine() {
  text_ += '\n';
  text_.append(2 * levels_.size(), ' ');
}

// Separates and indents an array element; a value after its key follows the key.
void JsonWriter::BeginValue() {
  if (keyWritten_) {
    keyWritten_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (!levels_.back().empty) text_ += ',';
  levels_.back().empty = false;
  NewLine();
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  // Needs an open level, since back() on an empty stack is undefined.
  if (!levels_.back().empty) text_ += ',';
  levels_.back().empty = false;
  NewLine();
  AppendJsonString(text_, key);
  text_ += ": ";
  keyWritten_ = true;
  return *this;
}

void JsonWriter::Open(char bracket) {
  // Runs before the push, so that the comma and the indentation are those of the enclosing level.
  BeginValue();
  text_ += bracket;
  levels_.push_back({true});
}

void JsonWriter::Close(char bracket) {
  const bool empty = levels_.back().empty;
  // Popped before the line break, so that the bracket lines up with the line that opened it; an
  // empty level closes on the same line, as {} or [].
  levels_.pop_back();
  if (!empty) NewLine();
  text_ += bracket;
  if (levels_.empty()) text_ += '\n';
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::String(std::string_view text) {
  BeginValue();
  AppendJsonString(text_, text);
}

void JsonWriter::OptionalString(const std::optional<std::string>& text) {
  if (text)
    String(*text);
  else
    Null();
}

void JsonWriter::Number(long long value) {
  BeginValue();
  text_ += std::to_string(value);
}

void JsonWriter::OptionalNumber(const std::optional<int>& value) {
  if (value)
    Number(*value);
  else
    Null();
}

void JsonWriter::Bool(bool value) {
  BeginValue();
  text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeginValue();
  text_ += "null";
}
