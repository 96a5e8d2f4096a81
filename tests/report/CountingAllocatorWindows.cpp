#include "CountingAllocator.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstddef>

// In a PE image, the image's own calls of malloc reach the image's own
// definition, when it has one, ahead of the C runtime's import. So these
// replacements see every allocation of this program's code: of the report
// routine, which is linked into it, and of operator new, whose C++ runtime
// is linked in statically. The DLLs' allocations go to the C runtime
// directly and are not seen.
//
// No thread_local: Windows' thread-local storage here is emulated on top of
// malloc. The counting thread is known by its identifier, which never is 0.

namespace {

std::atomic<DWORD> countingThread{0};
std::atomic<long> allocations{0};

void Count() {
  if (countingThread.load(std::memory_order_relaxed) == GetCurrentThreadId()) ++allocations;
}

// The C runtime's own functions, found in its DLL at the first call of each;
// the lookups allocate nothing from the C heap. Racing first calls store the
// same address.
template <typename Function>
Function RuntimeFunction(std::atomic<Function>& cache, const char* name) {
  Function function = cache.load(std::memory_order_acquire);
  if (!function) {
#if defined(_UCRT)
    HMODULE runtime = GetModuleHandleA("ucrtbase.dll");
#else
    HMODULE runtime = GetModuleHandleA("msvcrt.dll");
#endif
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(runtime, name)));
    cache.store(function, std::memory_order_release);
  }
  return function;
}

using Malloc = void* (*)(std::size_t);
using Calloc = void* (*)(std::size_t, std::size_t);
using Realloc = void* (*)(void*, std::size_t);
std::atomic<Malloc> runtimeMalloc{nullptr};
std::atomic<Calloc> runtimeCalloc{nullptr};
std::atomic<Realloc> runtimeRealloc{nullptr};

}  // namespace

extern "C" void* malloc(std::size_t size) {
  Count();
  return RuntimeFunction(runtimeMalloc, "malloc")(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  Count();
  return RuntimeFunction(runtimeCalloc, "calloc")(count, size);
}
extern "C" void* realloc(void* memory, std::size_t size) {
  Count();
  return RuntimeFunction(runtimeRealloc, "realloc")(memory, size);
}

bool AllocationsCounted() { return true; }

void StartCountingAllocations() {
  allocations = 0;
  countingThread = GetCurrentThreadId();
}

long StopCountingAllocations() {
  countingThread = 0;
  return allocations;
}
