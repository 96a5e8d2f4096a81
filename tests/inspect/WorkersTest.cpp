// The workers of the tool's POSIX runs (system/Workers.h): made before the
// run grows, each work done once, a worker's end failing its work alone.

#include "Workers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the run comes to hold after its workers are made.
std::string grownSince;

struct Outcome {
  std::map<std::size_t, std::optional<std::string>> results;
  std::vector<std::size_t> started;
};

Outcome RunAll(Workers& workers, const std::vector<std::string>& texts, unsigned jobs) {
  Outcome outcome;
  WorkPlan plan;
  plan.count = texts.size();
  plan.jobs = jobs;
  plan.text = [&](std::size_t index) { return texts[index]; };
  plan.started = [&](std::size_t index) { outcome.started.push_back(index); };
  plan.done = [&](std::size_t index, std::optional<std::string> result) {
    EXPECT_FALSE(outcome.results.count(index)) << "work " << index << " done twice";
    outcome.results[index] = std::move(result);
  };
  workers.Run(plan);
  return outcome;
}

// A work's text is its answer, but for "end", on which the worker ends.
std::string Answer(const std::string& text) {
  if (text == "end") throw std::runtime_error("the worker ends");
  return text + " done in " + std::to_string(getpid());
}

TEST(WorkersTest, AWorkerHoldsWhatTheToolHeldWhenTheWorkersWereMadeAndNothingSince) {
  Workers workers(2, [](const std::string&) { return std::to_string(grownSince.size()); });
  grownSince.assign(64 << 20, 'x');
  const Outcome outcome = RunAll(workers, {"a", "b", "c"}, 2);
  grownSince.clear();
  ASSERT_EQ(outcome.results.size(), 3u);
  for (const auto& [index, result] : outcome.results) EXPECT_EQ(result, "0") << index;
}

TEST(WorkersTest, EachWorkIsDoneOnceInAWorkerAlsoForOneJob) {
  for (const unsigned jobs : {1U, 3U}) {
    SCOPED_TRACE(jobs);
    Workers workers(jobs, Answer);
    std::vector<std::string> texts;
    for (int at = 0; at < 20; ++at) texts.push_back("work " + std::to_string(at));
    const Outcome outcome = RunAll(workers, texts, jobs);
    ASSERT_EQ(outcome.results.size(), texts.size());
    EXPECT_EQ(outcome.started.size(), texts.size());
    std::map<std::string, int> byProcess;
    for (const auto& [index, result] : outcome.results) {
      ASSERT_TRUE(result) << index;
      const std::string prefix = texts[index] + " done in ";
      ASSERT_EQ(result->rfind(prefix, 0), 0u) << *result;
      const std::string pid = result->substr(prefix.size());
      EXPECT_NE(pid, std::to_string(getpid()));
      ++byProcess[pid];
    }
    EXPECT_LE(byProcess.size(), jobs);
  }
}

TEST(WorkersTest, AWorkerThatEndsFailsItsWorkAloneUntilNoneIsLeft) {
  Workers workers(2, Answer);
  const Outcome some = RunAll(workers, {"a", "end", "b", "c", "d"}, 2);
  ASSERT_EQ(some.results.size(), 5u);
  EXPECT_FALSE(some.results.at(1));
  for (const std::size_t index : {0, 2, 3, 4}) EXPECT_TRUE(some.results.at(index)) << index;

  // One worker is left for the next run; once it ends too, the rest fail.
  const Outcome last = RunAll(workers, {"e", "end", "f"}, 2);
  ASSERT_EQ(last.results.size(), 3u);
  EXPECT_TRUE(last.results.at(0));
  EXPECT_FALSE(last.results.at(1));
  EXPECT_FALSE(last.results.at(2));
}

}  // namespace
