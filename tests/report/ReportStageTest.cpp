// The development-stage flag: computed from "QORDevelopmentStage" by the
// first report of a process, and never again. Each case runs in a process of
// its own.

#include "ChildProcess.h"
#include "OperatingSystem.h"
#include "QORAssertionReport.h"
#include "QORStandardOutputCapture.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Brenmod::ReportAssertionFailure;

namespace {

const std::string kLine =
    ">> ASSERTION FAILED ON POINTER : NULL handler [File: "
    "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp:  92].<<\n";

// A file name of this test's own under the temporary folder.
std::string TemporaryPath(const std::string& name) {
  const std::string file = "brenframe-" + name + "-" + std::to_string(getpid());
  return (std::filesystem::temp_directory_path() / file).string();
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct StageCase {
  const char* name;
  std::optional<std::string> value;
  bool logged;
};

TEST(ReportStageTest, OnlyExactlyTrueSendsTheLineToTheAbnormalEndLog) {
  const StageCase cases[] = {
      {"unset", std::nullopt, false},
      {"empty", "", false},
      {"lower case", "true", false},
      {"capitalised", "True", false},
      {"one", "1", false},
      {"blank after", "TRUE ", false},
      {"digit after", "TRUE1", false},
      {"blank before", " TRUE", false},
      {"exact", "TRUE", true},
  };
  const std::string log = TemporaryPath("abend");
  for (const StageCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::remove(log.c_str());
    const ChildResult child =
        RunChild({REPORT_HOST_PATH, "report"},
                 {{"QORDevelopmentStage", test.value}, {"QOR_ABEND_LOG", log}});
    EXPECT_EQ(child.exitCode, 0) << child.err;
    EXPECT_EQ(child.out, kLine);
    EXPECT_EQ(Contents(log), test.logged ? kLine : "");
  }
  std::remove(log.c_str());
}

TEST(ReportStageTest, StandardOutputComesFirstThenTheSameBytesInTheLog) {
  // Both go to one pipe: without a log file the log is standard error, and
  // the child's standard error is its standard output.
  const ChildResult child =
      RunChild({REPORT_HOST_PATH, "report", "report"},
               {{"QORDevelopmentStage", std::string("TRUE")}, {"QOR_ABEND_LOG", std::nullopt}},
               ChildErrorStream::IntoOutput);
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.out, kLine + kLine + kLine + kLine);
}

// The report leaves flushing to the stream: into a fully buffered standard
// output, the line arrives after what standard error got later, at exit.
TEST(ReportStageTest, TheReportDoesNotFlushStandardOutput) {
  const ChildResult child =
      RunChild({REPORT_HOST_PATH, "buffered", "report", "mark"},
               {{"QORDevelopmentStage", std::nullopt}}, ChildErrorStream::IntoOutput);
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.out, "mark\n" + kLine);
}

TEST(ReportStageTest, ChangingTheVariableAfterTheFirstReportChangesNothing) {
  const std::string log = TemporaryPath("abend-later");
  std::remove(log.c_str());
  const ChildResult child =
      RunChild({REPORT_HOST_PATH, "report", "setenv", "QORDevelopmentStage", "TRUE", "report"},
               {{"QORDevelopmentStage", std::nullopt}, {"QOR_ABEND_LOG", log}});
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.out, kLine + kLine);
  EXPECT_EQ(Contents(log), "");
  std::remove(log.c_str());
}

#if defined(__GLIBC__)
// What a stream of fopencookie got in one write call, and how many platform
// events had been logged by then.
struct NotedWrite {
  std::string bytes;
  std::size_t eventsBefore;
};
std::vector<NotedWrite>* notedWrites = nullptr;

ssize_t NoteWrite(void*, const char* data, std::size_t size) {
  notedWrites->push_back({std::string(data, size), QORTesting::Events().size()});
  return static_cast<ssize_t>(size);
}

// Standard output, unbuffered, is a stream that notes each write it gets:
// the report writes its line whole, in one output call, and only then hands
// it to the abnormal-end log.
TEST(ReportStageTest, OneWholeWriteToStandardOutputComesBeforeTheLog) {
  const std::string log = TemporaryPath("abend-order");
  std::remove(log.c_str());
  SetEnvironmentValue("QORDevelopmentStage", "TRUE");
  SetEnvironmentValue("QOR_ABEND_LOG", log);
  std::vector<NotedWrite> writes;
  notedWrites = &writes;
  std::FILE* const noting = fopencookie(nullptr, "w", {nullptr, NoteWrite, nullptr, nullptr});
  ASSERT_NE(noting, nullptr);
  std::setvbuf(noting, nullptr, _IONBF, 0);
  std::FILE* const saved = stdout;
  QORTesting::ClearEvents();
  stdout = noting;
  ReportAssertionFailure("ON POINTER ", "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp", 92,
                         "NULL handler");
  stdout = saved;
  std::fclose(noting);
  notedWrites = nullptr;

  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].bytes, kLine);
  const std::vector<QORTesting::Event> events = QORTesting::Events();
  std::size_t logged = 0;
  while (logged < events.size() && events[logged].operation != QORTesting::Operation::SysLogAbend)
    ++logged;
  ASSERT_LT(logged, events.size());
  EXPECT_GE(logged, writes[0].eventsBefore) << "the log came before standard output";
  EXPECT_EQ(Contents(log), kLine);
  std::remove(log.c_str());
}
#endif

// Many threads make the first reports of this process at once.
TEST(ReportStageTest, ConcurrentFirstReportsComputeTheFlagOnce) {
  const std::string log = TemporaryPath("abend-threads");
  std::remove(log.c_str());
  SetEnvironmentValue("QORDevelopmentStage", "TRUE");
  SetEnvironmentValue("QOR_ABEND_LOG", log);

  constexpr int kThreads = 8;
  constexpr int kReportsEach = 25;
  std::atomic<int> waiting{kThreads};
  QORStandardOutputCapture capture;
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&waiting, t] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        for (int i = 0; i < kReportsEach; ++i)
          ReportAssertionFailure("ON POINTER ", "thread", t * 1000 + i, "NULL handler");
      });
    for (std::thread& thread : threads) thread.join();
  }
  const std::string out = capture.Stop();

  EXPECT_EQ(QORTesting::CallCount(QORTesting::Operation::GetEnv), 1);
  const std::regex whole(
      ">> ASSERTION FAILED ON POINTER : NULL handler \\[File: thread: *\\d+\\]\\.<<");
  for (const std::string& text : {out, Contents(log)}) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
      EXPECT_TRUE(std::regex_match(line, whole)) << line;
    // Every thread saw the flag set: each of its lines reached the log.
    EXPECT_EQ(count, kThreads * kReportsEach);
  }
  std::remove(log.c_str());
}

}  // namespace
