// The services from many threads at once on one shared document.

#include "CapturedStdout.h"
#include "LoadServicesCases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LoadServicesThreads, ManyThreadsOnOneDocumentGiveTheSameAnswersAndBalance) {
  // One situation per case, all in one shared document, set up beforehand.
  struct Prepared {
    const Case* c;
    QORBaseUnknown* argument;
    QORIContainer* expected;
  };
  std::vector<Situation> situations(LoadServicesCases().size());
  std::vector<Prepared> prepared;
  std::size_t reportsPerRound = 0;
  for (std::size_t i = 0; i < situations.size(); ++i) {
    const Case& c = LoadServicesCases()[i];
    prepared.push_back({&c, c.arrange(situations[i]), situations[i].expected});
    if (c.report) ++reportsPerRound;
  }
  std::vector<std::vector<ULONG>> before;
  for (const Situation& s : situations) before.push_back(s.document.RefCounts());

  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  CapturedStdout capture;
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&prepared, &wrong] {
        for (int round = 0; round < kRounds; ++round) {
          for (const Prepared& p : prepared) {
            QORIContainer* out = Sentinel();
            const HRESULT result = CallService(p.c->service, p.argument, &out);
            QORIContainer* const wanted = p.c->out == Out::Expected ? p.expected
                                          : p.c->out == Out::Null   ? nullptr
                                                                    : Sentinel();
            if (result != p.c->result || out != wanted) wrong.fetch_add(1);
            if (p.c->out == Out::Expected && out) out->Release();
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  const std::string output = capture.Stop();

  EXPECT_EQ(wrong.load(), 0);
  for (std::size_t i = 0; i < situations.size(); ++i)
    EXPECT_EQ(situations[i].document.RefCounts(), before[i]) << LoadServicesCases()[i].name;

  // Every report whole, on a line of its own.
  std::size_t lines = 0;
  for (std::size_t at = 0; at < output.size(); ++lines) {
    const std::size_t end = output.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = output.substr(at, end + 1 - at);
    bool known = false;
    for (const Prepared& p : prepared) known = known || (p.c->report && line == p.c->report);
    EXPECT_TRUE(known) << line;
    at = end + 1;
  }
  EXPECT_EQ(lines, reportsPerRound * kThreads * kRounds);
}

}  // namespace
