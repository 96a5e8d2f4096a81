#include "Workers.h"

#include <windows.h>

#include <bitset>

bool RunsInThisProcess(const WorkPlan&) { return true; }

// Without fork, this process does each work itself; the children it
// starts are contained by their job objects all the same.
void RunInWorkers(const WorkPlan& plan) {
  for (std::size_t index = 0; index < plan.count; ++index) {
    if (plan.started) plan.started(index);
    plan.done(index, plan.work(index));
  }
}

unsigned UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  const std::size_t cores = std::bitset<sizeof process * 8>(process).count();
  return cores ? static_cast<unsigned>(cores) : 1;
}
