#include "om_guard.h"

#include "QORTrace.h"

#include <atomic>
#include <mutex>

namespace {

std::recursive_mutex& GuardMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

thread_local int guardDepth = 0;  // this thread's nesting of om_guard
std::atomic<int> holders{0};      // threads holding the guard: 0 or 1

}  // namespace

om_guard::om_guard() {
  GuardMutex().lock();
  if (guardDepth++ == 0) holders.fetch_add(1);
}

om_guard::~om_guard() {
  if (--guardDepth == 0) holders.fetch_sub(1);
  GuardMutex().unlock();
}

bool QORTrace::ThisThreadHoldsGuard() { return guardDepth > 0; }

bool QORTesting::GuardIsFree() { return holders.load() == 0; }
