#ifndef WorkersInParallel_h
#define WorkersInParallel_h

// The system's part of RunInWorkers, in posix/ or windows/: the works of a
// plan that needs more than this process, in up to `plan.jobs` workers.

#include "Workers.h"

void RunInParallelWorkers(const WorkPlan& plan);

#endif
