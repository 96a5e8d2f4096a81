#include "QOREnvironment.h"

#include "QORTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

using QORTrace::Operation;

const char* QORGetEnv(const char* name) {
  QORTrace::Enter(Operation::GetEnv, nullptr, name ? name : "(null)");
  return name ? std::getenv(name) : nullptr;
}

void QORSysLogAbend(const char* message) {
  QORTrace::Enter(Operation::SysLogAbend, nullptr, message ? message : "(null)");
  if (!message) return;
  // One writer at a time, so that concurrent messages do not interleave.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  const char* path = std::getenv("QOR_ABEND_LOG");
  if (!path || !*path) {
    std::fputs(message, stderr);
    return;
  }
  // Binary, so that the log gets the message's bytes without line-end translation.
  if (std::FILE* log = std::fopen(path, "ab")) {
    std::fputs(message, log);
    std::fclose(log);
  }
}
