#include "Workers.h"

#include <windows.h>

#include <bitset>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Without fork, the workers are threads of this process, and nothing needs
// making ready. Each inspection's child is contained by a job object of its
// own all the same, and inherits only the handles named for it, whatever
// another thread creates meanwhile; `started`, `done` and `waiting` run on
// this thread alone. With one job or one work, this thread does them.
struct Workers::System {};

Workers::Workers(unsigned, WorkServer serve) : serve_(std::move(serve)) {}

Workers::~Workers() = default;

void Workers::Run(const WorkPlan& plan) {
  const auto work = [&](std::size_t index) { return serve_(plan.text(index)); };
  if (plan.count <= 1 || plan.jobs <= 1) {
    for (std::size_t index = 0; index < plan.count; ++index) {
      if (plan.started) plan.started(index);
      std::optional<std::string> result;
      try {
        result = work(index);
      } catch (...) {
      }
      plan.done(index, std::move(result));
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;
  std::deque<std::size_t> begun;
  std::deque<std::pair<std::size_t, std::optional<std::string>>> results;
  const auto serve = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (next == plan.count) return;
        index = next++;
        begun.push_back(index);
      }
      changed.notify_one();
      std::optional<std::string> result;
      try {
        result = work(index);
      } catch (...) {
        // Its work alone fails, as a worker process's end would.
      }
      {
        const std::lock_guard<std::mutex> lock(mutex);
        results.emplace_back(index, std::move(result));
      }
      changed.notify_one();
    }
  };
  std::vector<std::thread> workers;
  const std::size_t count = std::min<std::size_t>(plan.jobs, plan.count);
  workers.reserve(count);
  for (std::size_t made = 0; made < count; ++made) workers.emplace_back(serve);
  for (std::size_t finished = 0; finished < plan.count;) {
    std::deque<std::size_t> nowBegun;
    std::deque<std::pair<std::size_t, std::optional<std::string>>> nowDone;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(kWaitingMilliseconds),
                       [&] { return !begun.empty() || !results.empty(); });
      nowBegun.swap(begun);
      nowDone.swap(results);
    }
    for (const std::size_t index : nowBegun)
      if (plan.started) plan.started(index);
    for (auto& [index, result] : nowDone) {
      plan.done(index, std::move(result));
      ++finished;
    }
    if (plan.waiting) plan.waiting();
  }
  for (std::thread& worker : workers) worker.join();
}

unsigned UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  const std::size_t cores = std::bitset<sizeof process * 8>(process).count();
  return cores ? static_cast<unsigned>(cores) : 1;
}

std::uint64_t MemoryBudgetBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}
