#ifndef HeapAllocationCounter_h
#define HeapAllocationCounter_h

// Counts the heap allocations of the calling thread. The benchmark
// executable replaces the C library's allocation functions with counting
// ones that forward to the C library's own; the executable exports them, so
// that the platform, the module and the C++ runtime allocate through them too.

// Allocations made by this thread since it started (malloc, calloc,
// realloc and the aligned forms; operator new comes through malloc).
unsigned long HeapAllocationsOnThisThread();

#endif
