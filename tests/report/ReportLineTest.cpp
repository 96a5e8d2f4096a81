// The report line, byte for byte, and what a report may not do: allocate,
// or read the environment more than once.

#include "QORAssertionReport.h"
#include "CapturedStdout.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What `action` writes to standard output.
template <class Action>
std::string CaptureStandardOutput(Action&& action) {
  CapturedStdout capture;
  action();
  return capture.Stop();
}

constexpr char kServicesFile[] = "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp";

struct LineCase {
  const char* name;
  const char* kind;
  const char* file;
  int line;
  const char* message;
  std::string expected;
};

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

TEST(ReportLineTest, FormatsEachFieldByItsRule) {
  const std::string kind40 = Repeat('k', 40), message50 = Repeat('m', 50),
                    path200 = Repeat('p', 200);
  const std::string file = kServicesFile;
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
       ">> ASSERTION FAILED " + Repeat('k', 32) + ": " + Repeat('m', 40) + " [File: " +
           Repeat('p', 128) + ":   1].<<\n"},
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
  const std::string line = CaptureStandardOutput([&] {
    ReportAssertionFailure(kind.c_str(), path.c_str(), INT_MIN, message.c_str());
  });
  EXPECT_EQ(line.size(), 247u);
  EXPECT_EQ(line.substr(line.size() - 17), ":-2147483648].<<\n");
}

// Only the counting thread counts, so that other threads of the test
// framework do not; the replaced allocation functions below consult it.
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool kAllocationsCounted = true;
#else
constexpr bool kAllocationsCounted = false;  // sanitizers own the allocator
#endif

TEST(ReportLineTest, AReportAllocatesNothing) {
  if (!kAllocationsCounted) GTEST_SKIP() << "the sanitizer replaces the allocation functions";
  // Standard output gets its buffer on its first use, and the first report
  // calls QORGetEnv, whose test log in this platform allocates: neither is
  // the report's own, so both come before the counting.
  const std::string captured = CaptureStandardOutput([] {
    ReportAssertionFailure("K", "f", 1, "m");
    countAllocations = true;
    ReportAssertionFailure("ON POINTER ", kServicesFile, 128, "");
    ReportAssertionFailure(nullptr, nullptr, 54, "context is not in QORPrtCont");
    ReportAssertionFailure(nullptr, nullptr, 0, nullptr);
    countAllocations = false;
  });
  EXPECT_EQ(allocations, 0);
  EXPECT_NE(captured.find("QORPrtCont"), std::string::npos);

  // The counter sees allocations, also those of operator new. Called through
  // volatile pointers, so that the compiler cannot elide them.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  void* (*volatile allocateObject)(std::size_t) = ::operator new;
  countAllocations = true;
  void* memory = allocate(16);
  void* object = allocateObject(16);
  countAllocations = false;
  std::free(memory);
  ::operator delete(object);
  EXPECT_EQ(allocations, 2);
}

TEST(ReportLineTest, TheFlagIsComputedOnceBeforeFormatting) {
  QORTesting::InjectFault(QORTesting::Operation::GetEnv, 1);
  const std::string failed = CaptureStandardOutput([] {
    EXPECT_THROW(ReportAssertionFailure("K", "f", 1, "m"), QORTesting::InjectedFault);
  });
  EXPECT_EQ(failed, "");  // nothing written before the flag is known
  EXPECT_EQ(QORTesting::CallCount(QORTesting::Operation::GetEnv), 1);

  const std::string next = CaptureStandardOutput([] {
    ReportAssertionFailure("K", "f", 2, "m");
    ReportAssertionFailure("K", "f", 3, "m");
  });
  EXPECT_EQ(next, ">> ASSERTION FAILED K: m [File: f:   2].<<\n"
                  ">> ASSERTION FAILED K: m [File: f:   3].<<\n");
  const auto reads = QORTesting::EventsOf(QORTesting::Operation::GetEnv);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1].detail, "QORDevelopmentStage");
}

}  // namespace

// Counts the allocations of the counting thread, by replacing the C
// allocation functions of the whole process; operator new allocates
// through them too. They must be exported for the libraries to use them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* memory, std::size_t size);

extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t size) {
  if (countAllocations) ++allocations;
  return __libc_malloc(size);
}
extern "C" __attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) {
  if (countAllocations) ++allocations;
  return __libc_calloc(count, size);
}
extern "C" __attribute__((visibility("default"))) void* realloc(void* memory, std::size_t size) {
  if (countAllocations) ++allocations;
  return __libc_realloc(memory, size);
}
#endif
