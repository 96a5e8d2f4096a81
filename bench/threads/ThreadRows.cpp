// The thread rows of the benchmark table: each path called on 1, 2, 4, ...
// up to every core the process may use, one thread pinned to each core, in
// rounds; each round runs every path at every thread count once, in an
// order shuffled anew, so that the machine's other load falls alike on all
// of them. Writes every thread's wall time per call as JSON.
//
// On a shared machine another task now and then takes a core from one of
// the threads, and that thread's time per call then counts the other task's
// work. So a window in which any thread waited for its core more than 1 %
// of the window is run again, up to --attempts times; if none comes out
// clean, the least disturbed one is kept, and the JSON gives every thread's
// wait. Sleeping in a lock is not such a wait: contention is never filtered
// out, and the times written are the threads' whole wall times.
//
//   brenframe_thread_rows [--rounds=N] [--window_ms=M] [--attempts=A] --out=FILE

#include "ClassLevelAnchors.h"
#include "PinnedWindow.h"
#include "QOR2DLLoadServices.h"
#include "QORDocument.h"
#include "QORI2DLAxisAccess.h"
#include "QORLayoutScene.h"
#include "ServiceAnchors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// A class-level query after its first use.
template <auto Query>
struct ClassLevelCalls {
  static constexpr int kWarmUpCalls = 1000;
  static constexpr int kBatch = 1024;
  void operator()() const { benchmark::DoNotOptimize(Query()); }
  std::string Failure() const { return {}; }
};

// A load-state query on the usual document, a document per thread, so that
// any slowdown with more threads comes from state shared on the path. Every
// answer must be S_OK (the layout container is loaded) and every reference
// given back, or the row measured something else.
template <HRESULT (*LoadState)(QORBaseUnknown*)>
struct LoadStateCalls {
  static constexpr int kWarmUpCalls = 100;
  static constexpr int kBatch = 16;

  LoadStateCalls() : scene(QORBuildLayoutScene(document)) {}
  void operator()() {
    if (LoadState(scene.feature) != S_OK) ++wrongAnswers;
  }
  std::string Failure() const {
    if (wrongAnswers) return "a load-state call did not answer S_OK";
    for (ULONG count : document.RefCounts())
      if (count != 1) return "a load-state call did not give a reference back";
    return {};
  }

  QORDocument document;
  QORLayoutScene scene;
  long long wrongAnswers = 0;
};

struct Path {
  const char* name;
  std::vector<ThreadTiming> (*run)(const std::vector<int>&, int, std::chrono::microseconds,
                                   std::vector<std::string>&);
};

const Path kPaths[] = {
    {"MetaObject", RunPinnedWindow<ClassLevelCalls<&QORI2DLAxisAccess::MetaObject>>},
    {"ClassName", RunPinnedWindow<ClassLevelCalls<&QORI2DLAxisAccess::ClassName>>},
    {"AnchorPlainGlobal", RunPinnedWindow<ClassLevelCalls<&AnchorPlainGlobal>>},
    {"AnchorLocalStatic", RunPinnedWindow<ClassLevelCalls<&AnchorLocalStatic>>},
    {"AnchorCallOnce", RunPinnedWindow<ClassLevelCalls<&AnchorCallOnce>>},
    {"AnchorSharedIncrement", RunPinnedWindow<ClassLevelCalls<&AnchorSharedIncrement>>},
    {"Is2DLContLoaded", RunPinnedWindow<LoadStateCalls<&QOR2DLLoadServices::Is2DLContLoaded>>},
    {"AnchorIs2DLContLoadedByHand", RunPinnedWindow<LoadStateCalls<&AnchorIs2DLContLoadedByHand>>},
};

struct Options {
  int rounds = 15;
  int windowMilliseconds = 10;
  int attempts = 5;
  std::string out;
};

// The largest share of its window that a thread waited for its core.
double Disturbance(const std::vector<ThreadTiming>& timings) {
  double largest = 0;
  for (const ThreadTiming& timing : timings)
    largest = std::max(largest, timing.runQueueNanoseconds / timing.wallNanoseconds);
  return largest;
}

constexpr double kCleanWindow = 0.01;

bool Parse(int argc, char** argv, Options& options) {
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    auto value = [&argument](const char* prefix) -> const char* {
      const std::size_t length = std::strlen(prefix);
      return argument.compare(0, length, prefix) == 0 ? argument.c_str() + length : nullptr;
    };
    if (const char* rounds = value("--rounds="))
      options.rounds = std::atoi(rounds);
    else if (const char* window = value("--window_ms="))
      options.windowMilliseconds = std::atoi(window);
    else if (const char* attempts = value("--attempts="))
      options.attempts = std::atoi(attempts);
    else if (const char* out = value("--out="))
      options.out = out;
    else
      return false;
  }
  return options.rounds > 0 && options.windowMilliseconds > 0 && options.attempts > 0 &&
         !options.out.empty();
}

void WriteNumbers(std::FILE* out, const std::vector<int>& numbers) {
  for (std::size_t index = 0; index < numbers.size(); ++index)
    std::fprintf(out, "%s%d", index ? ", " : "", numbers[index]);
}

// Runs up to `attempts` windows, until one is clean, and gives the least
// disturbed; `used` tells how many ran.
std::vector<ThreadTiming> LeastDisturbedWindow(const Path& path, const std::vector<int>& cores,
                                               int threads, std::chrono::microseconds window,
                                               int attempts, int& used,
                                               std::vector<std::string>& errors) {
  std::vector<ThreadTiming> timings;
  used = 0;
  while (used < attempts && (timings.empty() || Disturbance(timings) > kCleanWindow)) {
    ++used;
    std::vector<ThreadTiming> next = path.run(cores, threads, window, errors);
    if (timings.empty() || Disturbance(next) < Disturbance(timings)) timings = std::move(next);
  }
  return timings;
}

// `, "key": [...]` with `field` of every thread, in `format`.
template <class Field>
void WriteTimings(std::FILE* out, const char* key, const std::vector<ThreadTiming>& timings,
                  const char* format, Field field) {
  std::fprintf(out, ", \"%s\": [", key);
  for (std::size_t index = 0; index < timings.size(); ++index) {
    if (index) std::fputs(", ", out);
    std::fprintf(out, format, field(timings[index]));
  }
  std::fputs("]", out);
}

// Error texts are this file's own and PinnedWindow's, without quotes or
// backslashes; the escape is there all the same.
void WriteString(std::FILE* out, const std::string& text) {
  std::fputc('"', out);
  for (char c : text) {
    if (c == '"' || c == '\\') std::fputc('\\', out);
    std::fputc(c, out);
  }
  std::fputc('"', out);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--rounds=N] [--window_ms=M] [--attempts=A] --out=FILE\n",
                 argv[0]);
    return 2;
  }
  const std::vector<int> cores = AllowedCores();
  if (cores.empty()) {
    std::fprintf(stderr, "the process may run on no core\n");
    return 1;
  }
  const std::vector<int> counts = ThreadCounts(static_cast<int>(cores.size()));
  const std::chrono::microseconds window(options.windowMilliseconds * 1000);

  struct Cell {
    const Path* path;
    int threads;
  };
  std::vector<Cell> cells;
  for (const Path& path : kPaths)
    for (int threads : counts) cells.push_back({&path, threads});

  std::FILE* const out = std::fopen(options.out.c_str(), "w");
  if (!out) {
    std::perror(options.out.c_str());
    return 1;
  }
  const unsigned seed = std::random_device{}();
  std::mt19937 shuffler(seed);
  std::fprintf(out, "{\n  \"context\": {\"allowed_cores\": [");
  WriteNumbers(out, cores);
  std::fprintf(out, "], \"thread_counts\": [");
  WriteNumbers(out, counts);
  std::fprintf(out,
               "], \"window_ms\": %d, \"rounds\": %d, \"attempts\": %d, \"seed\": %u,"
               " \"clean_window\": %.2f, \"run_queue_known\": %s},\n  \"cells\": [",
               options.windowMilliseconds, options.rounds, options.attempts, seed, kCleanWindow,
               RunQueueDelayOfThisThread() >= 0 ? "true" : "false");

  std::vector<std::string> errors;
  const char* separator = "\n";
  for (int round = 0; round < options.rounds; ++round) {
    std::shuffle(cells.begin(), cells.end(), shuffler);
    for (const Cell& cell : cells) {
      int attempts = 0;
      const std::vector<ThreadTiming> timings = LeastDisturbedWindow(
          *cell.path, cores, cell.threads, window, options.attempts, attempts, errors);
      std::fprintf(out, "%s    {\"path\": \"%s\", \"threads\": %d, \"round\": %d, \"attempts\": %d",
                   separator, cell.path->name, cell.threads, round, attempts);
      WriteTimings(out, "ns_per_call", timings, "%.4f",
                   [](const ThreadTiming& timing) { return timing.nanosecondsPerCall; });
      WriteTimings(out, "calls", timings, "%lld",
                   [](const ThreadTiming& timing) { return timing.calls; });
      WriteTimings(out, "run_queue_ns", timings, "%.0f",
                   [](const ThreadTiming& timing) { return timing.runQueueNanoseconds; });
      std::fputs("}", out);
      separator = ",\n";
    }
  }
  std::fprintf(out, "\n  ],\n  \"errors\": [");
  for (std::size_t index = 0; index < errors.size(); ++index) {
    std::fprintf(out, "%s", index ? ", " : "");
    WriteString(out, errors[index]);
  }
  std::fprintf(out, "]\n}\n");
  const bool written = std::fclose(out) == 0;
  for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
  return written && errors.empty() ? 0 : 1;
}
