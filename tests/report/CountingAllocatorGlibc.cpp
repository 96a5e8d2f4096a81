#include "CountingAllocator.h"

#include <atomic>
#include <cstddef>

namespace {

// Only the counting thread counts, so that other threads of the test
// framework do not.
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

bool AllocationsCounted() { return true; }

// The C allocation functions of the whole process; operator new allocates
// through them too. They must be exported for the libraries to use them.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* memory, std::size_t size);

extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t size) {
  if (countAllocations) ++allocations;
  return __libc_malloc(size);
}
extern "C" __attribute__((visibility("default"))) void* calloc(std::size_t count,
                                                               std::size_t size) {
  if (countAllocations) ++allocations;
  return __libc_calloc(count, size);
}
extern "C" __attribute__((visibility("default"))) void* realloc(void* memory, std::size_t size) {
  if (countAllocations) ++allocations;
  return __libc_realloc(memory, size);
}

#else

bool AllocationsCounted() { return false; }  // the sanitizer owns the allocator

#endif

void StartCountingAllocations() {
  allocations = 0;
  countAllocations = true;
}

long StopCountingAllocations() {
  countAllocations = false;
  return allocations;
}
