// The services from many threads at once on one shared document.

#include "LoadServicesCases.h"
#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads only add to an atomic count of wrong answers; every expectation waits until they
// have all been joined.
TEST(LoadServicesThreads, ManyThreadsOnOneDocumentGiveTheSameAnswersAndBalance) {
  const PreparedCases prepared;
  const std::vector<std::vector<ULONG>> before = prepared.RefCounts();

  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  QORStandardOutputCapture capture;
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&prepared, &wrong] {
        for (int round = 0; round < kRounds; ++round) wrong.fetch_add(prepared.CallEach());
      });
    }
    // Joining comes before the capture stops, so no report can arrive after the output is taken.
    for (std::thread& thread : threads) thread.join();
  }
  const std::string output = capture.Stop();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(prepared.RefCounts(), before);

  // Every report whole, on a line of its own.
  std::vector<std::string> strays;
  // Each entry of Reports() is due once per CallEach(), so 8 threads of 200 rounds make 1600 lines
  // for it.
  EXPECT_EQ(prepared.CountReportLines(output, strays),
            prepared.Reports().size() * kThreads * kRounds);
  // The message is evaluated only on failure, so front() never runs on an empty vector.
  EXPECT_TRUE(strays.empty()) << strays.front();
}

}  // namespace
