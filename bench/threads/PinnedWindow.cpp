/*
 * Linux affinity and scheduler calls that pin a thread, tell where it runs and read how long it
 * waited for its core.
 */
#include "PinnedWindow.h"

#include <pthread.h>
#include <sched.h>

#include <cstdio>

std::vector<int> AllowedCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::vector<int> cores;
  // A failed query gives an empty list, not a guess at the cores.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cores;
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &allowed)) cores.push_back(core);
  return cores;
}

std::vector<int> ThreadCounts(int cores) {
  std::vector<int> counts;
  // 6 cores give 1, 2, 4, 6; 8 give 1, 2, 4, 8, the strict test keeping 8 from coming twice.
  for (int count = 1; count < cores; count *= 2) counts.push_back(count);
  if (cores > 0) counts.push_back(cores);
  return counts;
}

bool PinThisThread(int core) {
  cpu_set_t only;
  CPU_ZERO(&only);
  CPU_SET(core, &only);
  return pthread_setaffinity_np(pthread_self(), sizeof only, &only) == 0;
}

int CurrentCore() { return sched_getcpu(); }

long long RunQueueDelayOfThisThread() {
  // "<time on the core> <time waiting for it> <time slices>", in nanoseconds.
  std::FILE* const stat = std::fopen("/proc/thread-self/schedstat", "r");
  if (!stat) return -1;
  unsigned long long onCore = 0;
  unsigned long long waiting = 0;
  const bool read = std::fscanf(stat, "%llu %llu", &onCore, &waiting) == 2;
  std::fclose(stat);
  return read ? static_cast<long long>(waiting) : -1;
}
