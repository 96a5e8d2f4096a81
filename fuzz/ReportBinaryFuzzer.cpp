// Fuzzes qor-inspect's reading of a report in its binary form, the form in
// which an inspection's child hands its report over: bytes that a
// module's code could have written. Whatever the bytes, the reading ends
// in a report or a refusal (std::runtime_error), never reads past them,
// and a report read is the one form of itself: written again, it gives
// back the very bytes that it was read from.

#include "ReportBinary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

void Broke(const char* rule) {
  std::fprintf(stderr, "binary report reading breaks the rule: %s\n", rule);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t used = 0;
  ModuleReport report;
  try {
    report = ModuleReportFromBinary(bytes, used);
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (used > size) Broke("it took more bytes than it was given");
  std::string written;
  AppendBinary(written, report);
  if (written != bytes.substr(0, used)) Broke("a report read is written otherwise");
  return 0;
}
