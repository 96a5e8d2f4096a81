// The binary form in which a worker hands a report to the run: every
// field comes back as it went, and bytes cut short or changed are refused,
// never read past their end.

#include "ReportBinary.h"
#include "ReportJson.h"
#include "SampleReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

std::string Binary(const ModuleReport& report) {
  std::string bytes;
  AppendBinary(bytes, report);
  return bytes;
}

TEST(ReportBinaryTest, EveryFieldComesBackAsItWent) {
  for (const ModuleReport& report : SampleReports()) {
    SCOPED_TRACE(report.name);
    // Two after one another: each read takes its own bytes and no more.
    const std::string bytes = Binary(report) + Binary(report);
    std::size_t used = 0;
    const ModuleReport read = ModuleReportFromBinary(bytes, used);
    EXPECT_EQ(used * 2, bytes.size());
    // The JSON text holds every field.
    EXPECT_EQ(ModuleReportJson(read), ModuleReportJson(report));
    EXPECT_EQ(read.sandbox, report.sandbox);
  }
}

TEST(ReportBinaryTest, BytesCutShortOrOutOfRangeAreRefused) {
  const std::string bytes = Binary(FullReport());
  std::size_t used = 0;
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_THROW(ModuleReportFromBinary(std::string_view(bytes).substr(0, size), used),
                 std::runtime_error)
        << size << " bytes of " << bytes.size();

  // A report of a failure: the length of its name, the name, then its
  // file's, then whether it failed and with which code.
  ModuleReport failed;
  failed.name = "n";
  failed.failure = ModuleFailure{ExitCode::NotLoadable, ""};
  const std::string good = Binary(failed);
  const std::size_t flagAt = 4 + 1 + 4, codeAt = flagAt + 1;
  ASSERT_EQ(good[flagAt], 1);
  std::string changed = good;
  changed[flagAt] = 2;
  EXPECT_THROW(ModuleReportFromBinary(changed, used), std::runtime_error);
  changed = good;
  const int noCode = 999;
  std::memcpy(&changed[codeAt], &noCode, sizeof noCode);
  EXPECT_THROW(ModuleReportFromBinary(changed, used), std::runtime_error);
  // A name longer than every byte there is.
  changed = good;
  changed[3] = '\x7f';
  EXPECT_THROW(ModuleReportFromBinary(changed, used), std::runtime_error);
}

// A length or a count that says more than the bytes hold is refused when
// it is read, before a text or a list is made of it: a child's code could
// otherwise have the parent allocate four billion of anything.
TEST(ReportBinaryTest, ALengthOrCountPastTheBytesIsRefusedBeforeAnythingIsMadeOfIt) {
  // The report of a name alone: the name's length and byte, the file's
  // length, no failure, the two outputs' and the marker's lengths, the
  // marker's answer, then the count of tables, with 16 bytes after it.
  ModuleReport named;
  named.name = "n";
  const std::string good = Binary(named);
  const std::size_t tablesAt = 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4;
  ASSERT_EQ(good.size(), tablesAt + 4 + 16);
  const auto with = [&good](std::size_t at, std::uint32_t count) {
    std::string changed = good;
    std::memcpy(&changed[at], &count, sizeof count);
    return changed;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* refusal;
  };
  const Case cases[] = {
      {"a name as long as any", with(0, UINT32_MAX), "it holds a count past its bytes"},
      {"a name one byte past the end", with(0, good.size() - 4 + 1),
       "it holds a count past its bytes"},
      {"tables as many as any", with(tablesAt, UINT32_MAX), "it holds a count past its bytes"},
      // A table takes 8 bytes at the least: 16 bytes hold 2.
      {"one table more than the bytes can hold", with(tablesAt, 3),
       "it holds a count past its bytes"},
      {"as many tables as the bytes can hold, which are not tables", with(tablesAt, 2),
       "it ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t used = 0;
    try {
      ModuleReportFromBinary(c.bytes, used);
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.refusal);
    }
  }
}

TEST(ReportBinaryTest, AnyByteChangedIsReadOrRefusedButNeverPastTheEnd) {
  const std::string bytes = Binary(FullReport());
  std::size_t used = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at)
    for (const char value : {'\x00', '\x01', '\x7f', '\xff'}) {
      std::string changed = bytes;
      changed[at] = value;
      try {
        ModuleReportFromBinary(changed, used);
        EXPECT_LE(used, changed.size());
      } catch (const std::runtime_error&) {
      }
    }
}

}  // namespace
