// The report line, byte for byte, and what a report may not do: allocate,
// or read the environment more than once.

#include "CountingAllocator.h"
#include "QORAssertionReport.h"
#include "QORStandardOutputCapture.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

using Brenmod::ReportAssertionFailure;

namespace {

// What `action` writes to standard output.
template <class Action>
std::string CaptureStandardOutput(Action&& action) {
  // The capture has to exist before the action runs and end after it, so that the string holds the
  // action's output and nothing written around it.
  QORStandardOutputCapture capture;
  action();
  return capture.Stop();
}

constexpr char kServicesFile[] = "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp";

// The pointers are borrowed, and kind, file and message may be null; the strings they point into
// must outlive the table.
struct LineCase {
  const char* name;
  const char* kind;
  const char* file;
  int line;
  const char* message;
  std::string expected;
};

// The count must not be negative: the cast would turn -1 into a huge size and the string
// constructor would throw.
std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

TEST(ReportLineTest, FormatsEachFieldByItsRule) {
  const std::string kind40 = Repeat('k', 40), message50 = Repeat('m', 50),
                    path200 = Repeat('p', 200);
  const std::string file = kServicesFile;
  // The rows pin down the field rules: a null text prints as nothing, kind stops at 32 characters,
  // message at 40 and file at 128. The line number is padded on the left to four places, so 92
  // gets two blanks, while 12345 takes the five it needs. The percent signs in the last row must
  // come out unchanged, which shows that no field serves as a format string.
  const LineCase cases[] = {
      {"null handler", "ON POINTER ", kServicesFile, 92, "NULL handler",
       ">> ASSERTION FAILED ON POINTER : NULL handler [File: " + file + ":  92].<<\n"},
      {"empty message", "ON POINTER ", kServicesFile, 128, "",
       ">> ASSERTION FAILED ON POINTER :  [File: " + file + ": 128].<<\n"},
      {"null kind", nullptr, kServicesFile, 54, "context is not in QORPrtCont",
       ">> ASSERTION FAILED : context is not in QORPrtCont [File: " + file + ":  54].<<\n"},
      {"null file", "ON POINTER ", nullptr, 92, "NULL handler",
       ">> ASSERTION FAILED ON POINTER : NULL handler [File: :  92].<<\n"},
      {"null message", "K", "f", 7, nullptr, ">> ASSERTION FAILED K:  [File: f:   7].<<\n"},
      {"cuts", kind40.c_str(), path200.c_str(), 1, message50.c_str(),
       ">> ASSERTION FAILED " + Repeat('k', 32) + ": " + Repeat('m', 40) +
           " [File: " + Repeat('p', 128) + ":   1].<<\n"},
      {"five digits", "K", "f", 12345, "m", ">> ASSERTION FAILED K: m [File: f:12345].<<\n"},
      {"most negative", "K", "f", INT_MIN, "m",
       ">> ASSERTION FAILED K: m [File: f:-2147483648].<<\n"},
      {"negative", "K", "f", -5, "m", ">> ASSERTION FAILED K: m [File: f:  -5].<<\n"},
      {"conversions", "%s%n", "%s%n%d", 3, "%n%s%%",
       ">> ASSERTION FAILED %s%n: %n%s%% [File: %s%n%d:   3].<<\n"},
  };
  for (const LineCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(CaptureStandardOutput([&test] {
                ReportAssertionFailure(test.kind, test.file, test.line, test.message);
              }),
              test.expected);
  }
}

TEST(ReportLineTest, TheLongestLineFitsWhole) {
  const std::string kind = Repeat('k', 99), message = Repeat('m', 99), path = Repeat('p', 999);
  const std::string line = CaptureStandardOutput(
      [&] { ReportAssertionFailure(kind.c_str(), path.c_str(), INT_MIN, message.c_str()); });
  // With the three texts cut, the sum is 20 for the opening, 32 for kind, 2 for colon and blank,
  // 40 for message, 8 for the file label, 128 for path, 1 for the colon, 11 for INT_MIN and 5 for
  // the ending with its newline: 247.
  EXPECT_EQ(line.size(), 247u);
  EXPECT_EQ(line.substr(line.size() - 17), ":-2147483648].<<\n");
}

TEST(ReportLineTest, AReportAllocatesNothing) {
  if (!AllocationsCounted()) GTEST_SKIP() << "the sanitizer replaces the allocation functions";
  // Standard output gets its buffer on its first use, and the first report
  // calls QORGetEnv, whose test log in this platform allocates: neither is
  // the report's own, so both come before the counting.
  long reportAllocations = -1;
  const std::string captured = CaptureStandardOutput([&reportAllocations] {
    ReportAssertionFailure("K", "f", 1, "m");
    StartCountingAllocations();
    ReportAssertionFailure("ON POINTER ", kServicesFile, 128, "");
    ReportAssertionFailure(nullptr, nullptr, 54, "context is not in QORPrtCont");
    ReportAssertionFailure(nullptr, nullptr, 0, nullptr);
    // Counting stops inside the action, because the captured string is made afterwards and may
    // allocate.
    reportAllocations = StopCountingAllocations();
  });
  EXPECT_EQ(reportAllocations, 0);
  // Text from a counted report must be in the output, or a count of 0 could come from reports that
  // wrote nothing.
  EXPECT_NE(captured.find("QORPrtCont"), std::string::npos);

  // The counter sees allocations, also those of operator new. Called through
  // volatile pointers, so that the compiler cannot elide them.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  void* (*volatile allocateObject)(std::size_t) = ::operator new;
  StartCountingAllocations();
  void* memory = allocate(16);
  void* object = allocateObject(16);
  const long counted = StopCountingAllocations();
  std::free(memory);
  ::operator delete(object);
  EXPECT_EQ(counted, 2);
}

// Needs a process that has made no report yet: once the flag is known, a report no longer reads
// the environment and would not meet the injected fault.
TEST(ReportLineTest, TheFlagIsComputedOnceBeforeFormatting) {
  QORTesting::InjectFault(QORTesting::Operation::GetEnv, 1);
  const std::string failed = CaptureStandardOutput(
      [] { EXPECT_THROW(ReportAssertionFailure("K", "f", 1, "m"), QORTesting::InjectedFault); });
  EXPECT_EQ(failed, "");  // nothing written before the flag is known
  EXPECT_EQ(QORTesting::CallCount(QORTesting::Operation::GetEnv), 1);

  // The failed read left the flag unset, so the first of these reports reads again and the second
  // uses its result: two reads for three reports.
  const std::string next = CaptureStandardOutput([] {
    ReportAssertionFailure("K", "f", 2, "m");
    ReportAssertionFailure("K", "f", 3, "m");
  });
  EXPECT_EQ(next,
            ">> ASSERTION FAILED K: m [File: f:   2].<<\n"
            ">> ASSERTION FAILED K: m [File: f:   3].<<\n");
  const auto reads = QORTesting::EventsOf(QORTesting::Operation::GetEnv);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1].detail, "QORDevelopmentStage");
}

}  // namespace
