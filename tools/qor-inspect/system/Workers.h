#ifndef Workers_h
#define Workers_h

// Work spread over copies of this process, so that several modules are
// inspected at once and each inspection keeps a process of its own around
// it. The workers themselves are the system's (WorkersInParallel.h, in
// posix/ or windows/); the build picks them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What RunInWorkers does, and tells.
struct WorkPlan {
  std::size_t count = 0;  // works, numbered from 0
  unsigned jobs = 1;      // at most this many at once
  // Does one work, in a worker, and gives its result as text.
  std::function<std::string(std::size_t)> work;
  // In this process: a work handed to a worker, and its result; nothing
  // when its worker ended without giving one.
  std::function<void(std::size_t)> started;
  std::function<void(std::size_t, std::optional<std::string>)> done;
  // In this process, now and then while works run (for a progress line).
  std::function<void()> waiting;
};

// How often `waiting` is called while works run, at least.
inline constexpr int kWaitingMilliseconds = 100;

// Runs every work of `plan`, each result handed to `done` as it comes,
// and returns once all are done. With more than one work and job, the
// works run in up to `jobs` workers that do one work after another as this
// process hands them out: on POSIX each a fork of this process made before
// the first work, on Windows (no fork) a thread of it. A worker that stops
// (killed, or its work raised) fails its work alone, and the others go on.
// With one work or one job, this process does them one after another
// itself. Raises SystemError (Refused) when no worker can be started.
void RunInWorkers(const WorkPlan& plan);

// Whether RunInWorkers would do the works of `plan` in this process
// itself: its caller may then do them without their results as text.
bool RunsInThisProcess(const WorkPlan& plan);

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
