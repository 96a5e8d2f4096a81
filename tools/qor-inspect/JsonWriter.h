#ifndef JsonWriter_h
#define JsonWriter_h

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes one JSON document, indented by two blanks a level, keys in the
// order written, so that two reports diff line by line. Strings are taken as
// UTF-8; a byte that is not part of a valid sequence (a file name may hold
// any) is written as U+FFFD, so that the document stays valid.
class JsonWriter {
public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // Inside an object: the key of the value written next, as in
  // `json.Key("size").Number(14)`.
  JsonWriter& Key(std::string_view key);
  void String(std::string_view text);
  // A string, or null when empty.
  void OptionalString(const std::optional<std::string>& text);
  void Number(long long value);
  // A number, or null when empty.
  void OptionalNumber(const std::optional<int>& value);
  void Bool(bool value);
  void Null();

  // The document so far; complete, with a final newline, once the outermost
  // value is closed.
  const std::string& Text() const { return text_; }

private:
  void BeginValue();
  void NewLine();
  void Open(char bracket);
  void Close(char bracket);

  struct Level {
    bool empty;  // nothing written inside yet
  };
  std::string text_;
  std::vector<Level> levels_;
  bool keyWritten_ = false;
};

// Appends `text` to `out` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text);

#endif
