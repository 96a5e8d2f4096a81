/*
 * Swaps the process-wide observer in one atomic step and returns the previous one, null at first.
 */
#include "QORPlatformObserver.h"

#include "QORTrace.h"

std::atomic<QORPlatformObserver*> QORTrace::installedObserver{nullptr};

QORPlatformObserver* QORSetPlatformObserver(QORPlatformObserver* observer) {
  return QORTrace::installedObserver.exchange(observer, std::memory_order_acq_rel);
}
