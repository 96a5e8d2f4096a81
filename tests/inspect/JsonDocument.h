#ifndef JsonDocument_h
#define JsonDocument_h

// A strict JSON reader for checking the tool's output, written apart from
// the tool's writer so that one does not vouch for the other.

#include <string>
#include <utility>
#include <vector>

struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };

  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> elements;
  std::vector<std::pair<std::string, JsonValue>> members;  // in document order

  bool IsNull() const { return type == Type::Null; }
  // The member `key` of an object; raises std::runtime_error when this is
  // not an object or has no such member.
  const JsonValue& operator[](const std::string& key) const;
  // The element `index` of an array; raises std::runtime_error likewise.
  const JsonValue& operator[](std::size_t index) const;
  // The text of a string, the value of an integral number, the truth of a
  // Boolean; each raises std::runtime_error on another type.
  const std::string& String() const;
  long long Integer() const;
  bool Bool() const;
  std::size_t Size() const;  // elements of an array, members of an object
  std::vector<std::string> Keys() const;
};

// Parses one complete document (RFC 8259); raises std::runtime_error, with
// the offset, on any departure from the grammar, trailing text included.
JsonValue ParseJson(const std::string& document);

#endif
