#ifndef JsonWriter_h
#define JsonWriter_h

// JSON text written as it goes, without a document in memory: what a
// child's report, a module's section and the documents are written with,
// where building nlohmann's document first would cost an allocation for
// every value. The text is byte for byte what nlohmann's dump gives of the
// same document (ReportJson.h's CompactJsonText and JsonText): on one line,
// or laid out over lines, with strings escaped alike and every byte that
// is no part of well-formed UTF-8 written as U+FFFD.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class JsonWriter {
public:
  // Appends to `out`. `indent` < 0: on one line, without blanks; else each
  // value on a line of its own, `indent` blanks deeper for every level,
  // starting `level` levels in (the first line is the caller's to begin).
  explicit JsonWriter(std::string& out, int indent = -1, int level = 0);

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next member of the object under way.
  void Key(std::string_view key);

  void String(std::string_view text);
  void Integer(std::int64_t number);
  void Unsigned(std::uint64_t number);
  void Bool(bool value);
  void Null();

  template <class T>
  void StringOrNull(const std::optional<T>& text) {
    if (text)
      String(*text);
    else
      Null();
  }
  void IntegerOrNull(const std::optional<int>& number) {
    if (number)
      Integer(*number);
    else
      Null();
  }

private:
  // Before a value, or before a key: the separator and the line break
  // that its place asks for.
  void Place();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();

  std::string& out_;
  int indent_;
  int level_;              // where the first line stands
  int depth_ = 0;          // the objects and arrays open
  bool first_ = true;      // no member or element yet in the innermost one
  bool afterKey_ = false;  // the next value is a member's, its key written
};

// `text` as a JSON string's contents (without the quotes), appended to
// `out`: '"', '\\' and the C0 controls escaped, any byte of no
// well-formed UTF-8 sequence (one per maximal ill-formed part, as Unicode
// recommends) written as U+FFFD, the rest as it is.
void AppendJsonEscaped(std::string& out, std::string_view text);

#endif
