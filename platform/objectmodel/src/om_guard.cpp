/*
 * Holds one process-wide recursive mutex for an om_guard's lifetime, so a thread may nest guards.
 * Both reports are made while it is held.
 */
#include "om_guard.h"

#include "QORTrace.h"

#include <mutex>

using QORTrace::Operation;

namespace {

std::recursive_mutex& GuardMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

om_guard::om_guard() {
  GuardMutex().lock();
  QORTrace::Enter(Operation::GuardEnter);
}

om_guard::~om_guard() {
  QORTrace::Enter(Operation::GuardLeave);
  GuardMutex().unlock();
}
