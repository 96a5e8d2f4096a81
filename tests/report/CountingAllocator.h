#ifndef CountingAllocator_h
#define CountingAllocator_h

// Counts the allocations that one thread makes through malloc, calloc and
// realloc, which operator new uses too. The test program replaces those
// functions: CountingAllocatorGlibc.cpp for the whole process (through
// tests/support/HeapAllocationCounter.h, which the benchmarks use too),
// CountingAllocatorWindows.cpp for the program's own code (see there).

// False where the functions cannot be replaced: under a sanitizer, which
// owns them. Nothing is counted then.
bool AllocationsCounted();

// Starts counting the calling thread's allocations from zero.
void StartCountingAllocations();

// Stops counting and gives the number of allocations since the start.
long StopCountingAllocations();

#endif
