#include "CountingAllocator.h"

#include "HeapAllocationCounter.h"

namespace {

// The calling thread's count when it started counting.
thread_local unsigned long countedFrom = 0;

}  // namespace

bool AllocationsCounted() { return HeapAllocationsCounted(); }

void StartCountingAllocations() { countedFrom = HeapAllocationsOnThisThread(); }

long StopCountingAllocations() {
  return static_cast<long>(HeapAllocationsOnThisThread() - countedFrom);
}
