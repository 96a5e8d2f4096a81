#ifndef ThreadCounts_h
#define ThreadCounts_h

#include <benchmark/benchmark.h>

#include <set>
#include <thread>

// Runs `benchmark` with 1, 2, 4, 8 threads and one per core, each count
// once. Each thread reports its own CPU time, so the CPU time per call is
// what one thread pays for a call while the others call too: flat when the
// calls share no write.
inline void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
  std::set<int> counts{1, 2, 4, 8};
  counts.insert(static_cast<int>(std::thread::hardware_concurrency()));
  for (int count : counts)
    if (count > 0) benchmark->Threads(count);
}

#endif
