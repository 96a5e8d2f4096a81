// The binary form in which a worker hands a report to the run: every
// field comes back as it went, and bytes cut short or changed are refused,
// never read past their end.

#include "ReportBinary.h"
#include "ReportJson.h"
#include "SampleReports.h"

#include <gtest/gtest.h>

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
