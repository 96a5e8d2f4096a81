#include "HeapAllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// The C library's own allocator, which the replacements forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

// The executable is built with hidden visibility; the replacements must be
// exported or the shared libraries would keep the C library's.
#define HEAP_COUNTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Per thread, so that counting adds no shared write to threaded benchmarks.
thread_local unsigned long allocations = 0;

bool IsPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

unsigned long HeapAllocationsOnThisThread() { return allocations; }
bool HeapAllocationsCounted() { return true; }

HEAP_COUNTER_EXPORT void* malloc(std::size_t size) noexcept {
  ++allocations;
  return __libc_malloc(size);
}

HEAP_COUNTER_EXPORT void* calloc(std::size_t count, std::size_t size) noexcept {
  ++allocations;
  return __libc_calloc(count, size);
}

HEAP_COUNTER_EXPORT void* realloc(void* memory, std::size_t size) noexcept {
  ++allocations;
  return __libc_realloc(memory, size);
}

HEAP_COUNTER_EXPORT void* memalign(std::size_t alignment, std::size_t size) noexcept {
  ++allocations;
  return __libc_memalign(alignment, size);
}

HEAP_COUNTER_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  ++allocations;
  return __libc_memalign(alignment, size);
}

HEAP_COUNTER_EXPORT int posix_memalign(void** memory, std::size_t alignment,
                                       std::size_t size) noexcept {
  if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  ++allocations;
  void* allocated = __libc_memalign(alignment, size);
  if (!allocated) return ENOMEM;
  *memory = allocated;
  return 0;
}

HEAP_COUNTER_EXPORT void free(void* memory) noexcept { __libc_free(memory); }

#else

unsigned long HeapAllocationsOnThisThread() { return 0; }
bool HeapAllocationsCounted() { return false; }

#endif
