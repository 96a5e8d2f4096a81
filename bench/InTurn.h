#ifndef InTurn_h
#define InTurn_h

// Measures a path and its anchors in turn inside one benchmark: every
// iteration runs a block of calls of each, the first of the turn moving on
// by one each iteration. A burst of other work on the machine then falls on
// all of them alike, and each repetition gives a ratio of the path to each
// anchor measured within the same milliseconds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Makes `calls` calls of one contender and gives the nanoseconds they took.
using TimedBlock = std::function<double(int calls)>;

struct Contender {
  std::string name;  // its time per call is the counter "<name>_ns"
  TimedBlock block;
};

// Times `calls` calls of `call` with the steady clock, read once before the
// block and once after, so that the clock weighs nothing on a long block.
template <class Call>
TimedBlock Timed(Call call) {
  return [call](int calls) mutable {
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < calls; ++index) call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count();
  };
}

// Runs `contenders` in turn, `callsPerBlock` calls each per iteration, and
// sets each one's counter "<name>_ns" to its time per call over the
// repetition. The benchmark's own time is the sum of all blocks: register
// it with UseManualTime().
void MeasureInTurn(benchmark::State& state, const std::vector<Contender>& contenders,
                   int callsPerBlock);

#endif
