/*
 * Runs a plan's works one after another in this process, or hands a plan with several works and
 * jobs to RunInParallelWorkers.
 */
#include "Workers.h"

#include "WorkersInParallel.h"

bool RunsInThisProcess(const WorkPlan& plan) { return plan.count <= 1 || plan.jobs <= 1; }

void RunInWorkers(const WorkPlan& plan) {
  if (!RunsInThisProcess(plan)) {
    RunInParallelWorkers(plan);
    return;
  }
  for (std::size_t index = 0; index < plan.count; ++index) {
    if (plan.started) plan.started(index);
    plan.done(index, plan.work(index));
  }
}
