#include "QORAssertionReport.h"

#include "QOREnvironment.h"

#include <cstdio>
#include <cstring>

namespace Brenmod {

namespace {

// A function-local static gives the one-time computation that the flag
// needs: one thread computes it while the others wait, and an exception
// leaves it uncomputed so that the next report tries again.
bool DevelopmentStage() {
  static const bool stage = [] {
    const char* value = QORGetEnv("QORDevelopmentStage");
    return value && std::strcmp(value, "TRUE") == 0;  // the five bytes, terminator included
  }();
  return stage;
}

// 36 fixed characters, 32 + 40 + 128 bytes of text, 11 for the most
// negative line number, and the terminator.
constexpr int kLongestLine = 36 + 32 + 40 + 128 + 11;

}  // namespace

void ReportAssertionFailure(const char* kind, const char* file, int line, const char* message) {
  const bool toAbendLog = DevelopmentStage();
  char buffer[kLongestLine + 1];
  std::snprintf(buffer, sizeof buffer, ">> ASSERTION FAILED %.32s: %.40s [File: %.128s:%4d].<<\n",
                kind ? kind : "", message ? message : "", file ? file : "", line);
  std::fputs(buffer, stdout);
  if (toAbendLog) QORSysLogAbend(buffer);
}

}  // namespace Brenmod
