/*
 * Turns JSON text into a tree of JsonValue by recursive descent and gives checked access to that
 * tree. ParseJson runs a Parser over the text: Document reads one value, and Value picks a branch
 * by the first character that is not blank and calls itself for what is nested. The parse methods
 * share one cursor that only moves forward, so each must leave it just past what it read. The
 * first departure throws through Fail, without recovery or a partial result.
 */
#include "JsonDocument.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// Holds the text by reference, so the string must outlive the parser; ParseJson uses it up within
// one expression.
class Parser {
public:
  explicit Parser(const std::string& text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value();
    SkipBlanks();
    // Blanks may follow the value, nothing else: the text "1 2" fails here at offset 2.
    if (at_ != text_.size()) Fail("text after the document");
    return value;
  }

private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
  }

  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }

  // Skips blanks first, so callers need not care about spacing. On return the cursor is on a
  // character that exists, which Number and StringBody rely on for their first step.
  char Peek() {
    SkipBlanks();
    if (at_ >= text_.size()) Fail("unexpected end");
    return text_[at_];
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++at_;
  }

  bool TakeSeparator() {
    if (Peek() != ',') return false;
    ++at_;
    return true;
  }

  // Skips no blanks, since the second half of a surrogate pair must follow at once; Value has
  // already skipped them through Peek. The cursor moves only on a match. What follows the word is
  // left to the caller, which fails on the x of "truex".
  bool TakeWord(const char* word) {
    const std::string expected(word);
    if (text_.compare(at_, expected.size(), expected) != 0) return false;
    at_ += expected.size();
    return true;
  }

  JsonValue Value() {
    JsonValue value;
    const char c = Peek();
    if (c == '{') {
      value.type = JsonValue::Type::Object;
      ++at_;
      // The empty object is settled here because the loop insists on a key. That also refuses a
      // trailing comma: after {"a":1, a closing brace is no key.
      if (Peek() == '}') {
        ++at_;
        return value;
      }
      do {
        if (Peek() != '"') Fail("expected a key");
        std::string key = StringBody();
        Expect(':');
        value.members.emplace_back(std::move(key), Value());
      } while (TakeSeparator());
      Expect('}');
    } else if (c == '[') {
      value.type = JsonValue::Type::Array;
      ++at_;
      if (Peek() == ']') {
        ++at_;
        return value;
      }
      do value.elements.push_back(Value());
      while (TakeSeparator());
      Expect(']');
    } else if (c == '"') {
      value.type = JsonValue::Type::String;
      value.text = StringBody();
    } else if (TakeWord("true")) {
      value.type = JsonValue::Type::Bool;
      value.boolean = true;
    } else if (TakeWord("false")) {
      value.type = JsonValue::Type::Bool;
    } else if (TakeWord("null")) {
      value.type = JsonValue::Type::Null;
    } else {
      // Whatever starts no other kind is tried as a number, so a stray x, or the bracket in [1,],
      // is reported as a missing digit.
      value.type = JsonValue::Type::Number;
      value.number = Number();
    }
    return value;
  }

  // Checks the grammar itself and hands strtod only the accepted span, since strtod alone would
  // also take forms that JSON lacks, such as hexadecimal or "inf".
  double Number() {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t first = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == first) Fail("expected a digit");
    };
    if (text_[at_] == '-') ++at_;
    // A leading zero stands alone: of 012 only the 0 is taken, and the caller then fails on the 1.
    if (at_ < text_.size() && text_[at_] == '0')
      ++at_;
    else
      digits();
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      digits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      digits();
    }
    return std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
  }

  unsigned Hex4() {
    if (at_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return value;
  }

  // The first byte carries the length and the top bits, each further byte six bits: 0xE9 becomes
  // C3 A9, and 0x20AC becomes E2 82 AC. Surrogates are not checked here; the caller has to combine
  // or refuse them first.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // The string at the cursor, quotes included; raw control characters and
  // unpaired surrogates are errors. Raw bytes pass as they stand.
  std::string StringBody() {
    ++at_;
    std::string out;
    while (true) {
      if (at_ >= text_.size()) Fail("unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("raw control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) Fail("unterminated escape");
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = Hex4();
          if (code >= 0xDC00 && code <= 0xDFFF) Fail("unpaired low surrogate");
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!TakeWord("\\u")) Fail("unpaired high surrogate");
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("unpaired high surrogate");
            // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          Fail("unknown escape");
      }
    }
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

[[noreturn]] void WrongType(const char* wanted) {
  throw std::runtime_error(std::string("JSON: value is not ") + wanted);
}

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  if (type != Type::Object) WrongType("an object");
  // Parsing keeps duplicate keys, and this search runs in document order, so the first of them
  // wins.
  for (const auto& [name, value] : members)
    if (name == key) return value;
  throw std::runtime_error("JSON: no member \"" + key + "\"");
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
  if (type != Type::Array) WrongType("an array");
  if (index >= elements.size())
    throw std::runtime_error("JSON: no element " + std::to_string(index));
  return elements[index];
}

const std::string& JsonValue::String() const {
  if (type != Type::String) WrongType("a string");
  return text;
}

long long JsonValue::Integer() const {
  // A whole number equals its floor however it was written: 1e2 passes as 100 and 3.0 as 3, while
  // 2.5 is refused.
  if (type != Type::Number || std::floor(number) != number) WrongType("an integer");
  return static_cast<long long>(number);
}

bool JsonValue::Bool() const {
  if (type != Type::Bool) WrongType("a Boolean");
  return boolean;
}

// Duplicate keys count separately here, as they appear separately in Keys.
std::size_t JsonValue::Size() const {
  if (type == Type::Array) return elements.size();
  if (type == Type::Object) return members.size();
  WrongType("an array or an object");
}

std::vector<std::string> JsonValue::Keys() const {
  if (type != Type::Object) WrongType("an object");
  std::vector<std::string> keys;
  for (const auto& member : members) keys.push_back(member.first);
  return keys;
}

JsonValue ParseJson(const std::string& document) { return Parser(document).Document(); }
