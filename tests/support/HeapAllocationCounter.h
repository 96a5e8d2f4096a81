#ifndef HeapAllocationCounter_h
#define HeapAllocationCounter_h

// Counts the heap allocations of the calling thread. A program that links
// HeapAllocationCounterGlibc.cpp replaces the C library's allocation
// functions with counting ones that forward to the C library's own; it
// exports them, so that the platform, the module and the C++ runtime
// allocate through them too. Under a sanitizer, which owns the allocator,
// nothing is replaced and nothing is counted.

// Allocations made by this thread since it started (malloc, calloc,
// realloc and the aligned forms; operator new comes through malloc).
unsigned long HeapAllocationsOnThisThread();

// False where the functions are not replaced, and the count stays 0.
bool HeapAllocationsCounted();

#endif
