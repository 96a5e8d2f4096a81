// Fuzzes the assertion report line: any kind, message and file text, each
// possibly null, and any line number. The line is checked field by field
// against rules written here, not against the routine's own format, and in
// development stage against what reaches the abnormal-end log.
//
// Input: byte 0 says which texts are null (bit 0 kind, bit 1 message, bit 2
// file); bytes 1 to 4 are the line number, little-endian; the rest holds the
// kind, message and file texts in that order, separated by NUL bytes. Missing
// bytes count as zero, missing texts as empty.

#include "QORAssertionReport.h"
#include "QORPlatformTesting.h"
#include "QORStandardOutputCapture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using Brenmod::ReportAssertionFailure;

namespace {

constexpr std::size_t kKindPrecision = 32;
constexpr std::size_t kMessagePrecision = 40;
constexpr std::size_t kFilePrecision = 128;
constexpr std::size_t kLongestLine = 247;

// One text argument: null, or a NUL-terminated copy in an allocation of its
// exact size, so that AddressSanitizer sees any read past its end.
struct Text {
  std::unique_ptr<char[]> bytes;

  const char* get() const { return bytes.get(); }
  std::string_view view() const { return bytes ? std::string_view(bytes.get()) : ""; }
};

Text MakeText(bool null, const std::uint8_t*& at, const std::uint8_t* end) {
  const std::uint8_t* stop = static_cast<const std::uint8_t*>(std::memchr(at, 0, end - at));
  if (!stop) stop = end;
  Text text;
  if (!null) {
    const std::size_t length = static_cast<std::size_t>(stop - at);
    text.bytes.reset(new char[length + 1]);
    std::memcpy(text.bytes.get(), at, length);
    text.bytes[length] = '\0';
  }
  at = stop == end ? end : stop + 1;
  return text;
}

[[noreturn]] void Violation(const char* rule, std::string_view line) {
  std::fprintf(stderr, "report line breaks the rule: %s\n[%.*s]\n", rule,
               static_cast<int>(line.size()), line.data());
  __builtin_trap();
}

// Walks the line from its start, consuming the parts in order.
class LineReader {
public:
  explicit LineReader(std::string_view line) : line_(line), rest_(line) {}

  void Fixed(std::string_view part, const char* rule) {
    if (rest_.substr(0, part.size()) != part) Violation(rule, line_);
    rest_.remove_prefix(part.size());
  }

  // The argument cut at `precision` bytes, nothing added.
  void Field(std::string_view argument, std::size_t precision, const char* rule) {
    Fixed(argument.substr(0, precision), rule);
  }

  // Decimal `number` right-aligned with blanks in a field at least 4 wide.
  void Number(int number, const char* rule) {
    const long long value = number;
    std::string digits;
    for (unsigned long long magnitude = value < 0 ? -value : value; digits.empty() || magnitude;
         magnitude /= 10)
      digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    if (value < 0) digits.insert(digits.begin(), '-');
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
    Fixed(digits, rule);
  }

  void End() {
    if (!rest_.empty()) Violation("nothing after the newline", line_);
  }

private:
  std::string_view line_;
  std::string_view rest_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Development stage, so that every line also goes to the abnormal-end
  // log, whose own output is thrown away.
  setenv("QORDevelopmentStage", "TRUE", 1);
  setenv("QOR_ABEND_LOG", "/dev/null", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[5] = {};
  std::memcpy(head, data, size < sizeof head ? size : sizeof head);
  const std::uint8_t* at = data + (size < sizeof head ? size : sizeof head);
  const std::uint8_t* const end = data + size;
  const std::uint32_t bits = static_cast<std::uint32_t>(head[1]) | head[2] << 8 | head[3] << 16 |
                             static_cast<std::uint32_t>(head[4]) << 24;
  int line;
  std::memcpy(&line, &bits, sizeof line);
  const Text kind = MakeText(head[0] & 1, at, end);
  const Text message = MakeText(head[0] & 2, at, end);
  const Text file = MakeText(head[0] & 4, at, end);

  QORTesting::ClearEvents();
  QORStandardOutputCapture capture;
  ReportAssertionFailure(kind.get(), file.get(), line, message.get());
  const std::string printed = capture.Stop();

  if (printed.size() > kLongestLine) Violation("at most 247 characters", printed);
  LineReader reader(printed);
  reader.Fixed(">> ASSERTION FAILED ", "starts with '>> ASSERTION FAILED '");
  reader.Field(kind.view(), kKindPrecision, "kind cut at 32 bytes");
  reader.Fixed(": ", "': ' after the kind");
  reader.Field(message.view(), kMessagePrecision, "message cut at 40 bytes");
  reader.Fixed(" [File: ", "' [File: ' after the message");
  reader.Field(file.view(), kFilePrecision, "file cut at 128 bytes");
  reader.Fixed(":", "':' after the file");
  reader.Number(line, "line number right-aligned, at least 4 wide");
  reader.Fixed("].<<\n", "ends with '].<<' and one newline");
  reader.End();

  const std::vector<QORTesting::Event> logged =
      QORTesting::EventsOf(QORTesting::Operation::SysLogAbend);
  if (logged.size() != 1 || logged[0].detail != printed)
    Violation("the same line, once, to the abnormal-end log", printed);
  return 0;
}
