/*
 * Builds JSON text by appending to the caller's string, with no tree and no stack of open
 * containers. Values, keys and opening brackets first go through Place, which settles commas and
 * line breaks from depth_, first_ and afterKey_. Nothing checks the nesting, so the caller must
 * pair each Begin with its End and give each member a Key before its value.
 */
#include "JsonWriter.h"

#include "Utf8.h"

#include <charconv>

void AppendJsonEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plain = 0;  // where the bytes not yet copied start
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++at;
      continue;
    }
    if (c >= 0x80) {
      // A positive length is a well-formed sequence, which stays in the plain run; a negative one
      // is the size of an ill-formed part, replaced as a whole.
      const int length = Utf8SequenceAt(text.substr(at));
      if (length > 0) {
        at += static_cast<std::size_t>(length);
        continue;
      }
      out.append(text, plain, at - plain);
      out += kReplacementCharacter;
      at += static_cast<std::size_t>(-length);
      plain = at;
      continue;
    }
    out.append(text, plain, at - plain);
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
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    plain = ++at;
  }
  out.append(text, plain, text.size() - plain);
}

JsonWriter::JsonWriter(std::string& out, int indent, int level)
    : out_(out), indent_(indent), level_(level) {}

void JsonWriter::NewLine() {
  out_ += '\n';
  out_.append(static_cast<std::size_t>(indent_) * static_cast<std::size_t>(level_ + depth_), ' ');
}

void JsonWriter::Place() {
  // A value right after its key needs no separator, since Key has already placed the member.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_) out_ += ',';
  first_ = false;
  if (indent_ >= 0 && depth_ > 0) NewLine();
}

void JsonWriter::Open(char bracket) {
  Place();
  out_ += bracket;
  ++depth_;
  first_ = true;
}

void JsonWriter::Close(char bracket) {
  --depth_;
  // An empty object or array stays on its line: "{}", "[]".
  if (indent_ >= 0 && !first_) NewLine();
  out_ += bracket;
  // The container just closed is itself an element of the one around it, so the next value there
  // needs a comma. That is why a single flag does for any depth.
  first_ = false;
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view key) {
  Place();
  out_ += '"';
  AppendJsonEscaped(out_, key);
  out_ += indent_ >= 0 ? "\": " : "\":";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  Place();
  out_ += '"';
  AppendJsonEscaped(out_, text);
  out_ += '"';
}

void JsonWriter::Integer(std::int64_t number) {
  Place();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void JsonWriter::Unsigned(std::uint64_t number) {
  Place();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void JsonWriter::Bool(bool value) {
  Place();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  Place();
  out_ += "null";
}
