#ifndef PinnedWindow_h
#define PinnedWindow_h

// Runs a workload on several threads at once, each pinned to a core of its
// own, for one window of time, and gives each thread's own wall time per
// call over that window. Unlike CPU time, wall time counts the waits in a
// lock and a thread pushed off its core; unlike a fixed number of calls per
// thread, a window makes every thread compete for the whole measurement.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The cores this process may run on, as its affinity mask says (which may be
// fewer than the machine has), in ascending order.
std::vector<int> AllowedCores();

// 1, 2, 4, ... below `cores`, then `cores` itself.
std::vector<int> ThreadCounts(int cores);

// Pins the calling thread to `core`; false when the system refuses.
bool PinThisThread(int core);

// The core the calling thread runs on now.
int CurrentCore();

// How long the calling thread has so far waited, ready to run, while
// another task held its core (the kernel's run-queue delay), in
// nanoseconds; -1 when the kernel does not say. Sleeping in a lock is not
// counted: that is waiting for the lock, not for the core.
long long RunQueueDelayOfThisThread();

// What one thread did in a window.
struct ThreadTiming {
  int core = -1;
  long long calls = 0;
  double nanosecondsPerCall = 0;
  double wallNanoseconds = 0;
  // Of that, the time another task held the thread's core: the machine's
  // other load, not the code measured.
  double runQueueNanoseconds = 0;
};

// Runs `threads` threads, thread i pinned to cores[i]. Each thread makes its
// own Workload (per-thread state such as a document of its own), makes
// Workload::kWarmUpCalls calls, and waits for the others; then all start at
// once and call, Workload::kBatch calls between two looks at the stop flag,
// until the window ends. A thread that could not be pinned, that left its
// core, or whose workload reports a failure afterwards (Workload::Failure(),
// empty when none) adds a line to `errors`.
template <class Workload>
std::vector<ThreadTiming> RunPinnedWindow(const std::vector<int>& cores, int threads,
                                          std::chrono::microseconds window,
                                          std::vector<std::string>& errors) {
  using Clock = std::chrono::steady_clock;
  std::vector<ThreadTiming> timings(static_cast<std::size_t>(threads));
  std::vector<std::string> failures(static_cast<std::size_t>(threads));
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};

  auto run = [&](int index) {
    const int core = cores[static_cast<std::size_t>(index)];
    ThreadTiming& timing = timings[static_cast<std::size_t>(index)];
    std::string& failure = failures[static_cast<std::size_t>(index)];
    timing.core = core;
    if (!PinThisThread(core)) failure = "could not pin a thread to core " + std::to_string(core);
    Workload workload;
    for (int call = 0; call < Workload::kWarmUpCalls; ++call) workload();
    ready.fetch_add(1, std::memory_order_release);
    while (!go.load(std::memory_order_acquire)) {
    }
    const long long delayBefore = RunQueueDelayOfThisThread();
    const Clock::time_point start = Clock::now();
    long long calls = 0;
    do {
      for (int call = 0; call < Workload::kBatch; ++call) workload();
      calls += Workload::kBatch;
    } while (!stop.load(std::memory_order_relaxed));
    const Clock::time_point end = Clock::now();
    timing.runQueueNanoseconds = static_cast<double>(RunQueueDelayOfThisThread() - delayBefore);
    timing.calls = calls;
    timing.wallNanoseconds = std::chrono::duration<double, std::nano>(end - start).count();
    timing.nanosecondsPerCall = timing.wallNanoseconds / static_cast<double>(calls);
    if (failure.empty() && CurrentCore() != core)
      failure = "a thread left its core " + std::to_string(core);
    if (failure.empty()) failure = workload.Failure();
  };

  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int index = 0; index < threads; ++index) workers.emplace_back(run, index);
  while (ready.load(std::memory_order_acquire) < threads) std::this_thread::yield();
  go.store(true, std::memory_order_release);
  std::this_thread::sleep_for(window);
  stop.store(true, std::memory_order_relaxed);
  for (std::thread& worker : workers) worker.join();

  for (const std::string& failure : failures)
    if (!failure.empty()) errors.push_back(failure);
  return timings;
}

#endif
