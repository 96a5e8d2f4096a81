#ifndef Workers_h
#define Workers_h

// Work spread over workers, so that several modules are inspected at once
// and each inspection keeps a process of its own around it, each worker
// made from a small process that exists before the run grows. The workers
// themselves are the system's: posix/Workers.cpp or windows/Workers.cpp,
// which the build picks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What a worker does with each work handed to it: the work's text in, its
// result's text out. Run in the worker; what it raises fails that work.
using WorkServer = std::function<std::string(const std::string&)>;

// The works of one call of Workers::Run, and what it tells.
struct WorkPlan {
  std::size_t count = 0;  // works, numbered from 0
  unsigned jobs = 1;      // at most this many at once
  // In this process: the text of a work, which a worker's server is handed.
  std::function<std::string(std::size_t)> text;
  // In this process: a work handed to a worker, and its result; nothing
  // when its worker ended without giving one.
  std::function<void(std::size_t)> started;
  std::function<void(std::size_t, std::optional<std::string>)> done;
  // In this process, now and then while works run (for a progress line).
  std::function<void()> waiting;
};

// How often `waiting` is called while works run, at least.
inline constexpr int kWaitingMilliseconds = 100;

class Workers {
public:
  // Makes ready up to `jobs` workers that `serve` each work. On POSIX they
  // are forked now, each a copy of this process as it is at this point,
  // whatever it comes to hold when the works come, and each inspection's
  // child a fork of a worker: make them before the store is read and the
  // reports are built, so that a fork copies little (a fork copies its
  // parent's page tables). Each is this process's child, ends with it and
  // waits for works. On Windows (no fork) the workers are threads of this
  // process, made for each run. Raises SystemError (Refused) when no
  // worker can be made.
  Workers(unsigned jobs, WorkServer serve);
  // Ends every worker and waits for it.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs every work of `plan`, each result handed to `done` as it comes,
  // and returns once all are done. The works run in up to `plan.jobs` of
  // the workers, which do one work after another as this process hands
  // them out; on POSIX in a worker also for one job, so that no child is
  // forked from this process. A worker that stops (killed, or its work
  // raised) fails its work alone and takes no other, and the others go
  // on; once none is left, what is left fails.
  void Run(const WorkPlan& plan);

private:
  struct System;  // the system's part
  WorkServer serve_;
  std::unique_ptr<System> system_;
};

// The cores that this process may run on: its CPU affinity, at least 1.
unsigned UsableCores();

// The memory that the inspections of a run may hold together: what the
// system has available now (Linux: MemAvailable; Windows: the physical
// memory available), or less when this process's own memory cgroup has a
// limit closer to its use; 0 when the system cannot tell.
std::uint64_t MemoryBudgetBytes();

// How many of `jobs` inspections may run at once when each may hold
// `perInspection` bytes and all together `budget`: as many as the budget
// holds, at least one; all of them when either is 0 (no limit, or none
// known).
constexpr unsigned JobsWithinBudget(unsigned jobs, std::uint64_t perInspection,
                                    std::uint64_t budget) {
  if (perInspection == 0 || budget == 0 || budget / perInspection >= jobs) return jobs;
  return budget / perInspection > 0 ? static_cast<unsigned>(budget / perInspection) : 1;
}

#endif
