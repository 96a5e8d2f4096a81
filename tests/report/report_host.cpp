// Makes assertion reports in a process of its own, so that the
// development-stage flag is computed afresh from this process's environment.
//
//   report_host STEP...
//
//   buffered        (first step only) standard output fully buffered
//   report          reports kind "ON POINTER ", message "NULL handler", line 92
//   mark            writes "mark" and a newline to standard error
//   setenv NAME V   sets NAME in the process environment
//
// Standard output is unbuffered, so that each line reaches it at the moment
// of its write, in order with whatever the abnormal-end log writes; fully
// buffered with "buffered", so that a line reaches it only when the stream
// is flushed.

#include "OperatingSystem.h"
#include "QORAssertionReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using Brenmod::ReportAssertionFailure;

int main(int argc, char** argv) {
  const bool buffered = argc > 1 && std::strcmp(argv[1], "buffered") == 0;
  std::setvbuf(stdout, nullptr, buffered ? _IOFBF : _IONBF, BUFSIZ);
  for (int i = buffered ? 2 : 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "mark") == 0) {
      std::fputs("mark\n", stderr);
      std::fflush(stderr);  // some C runtimes buffer standard error into a pipe
    } else if (std::strcmp(argv[i], "report") == 0) {
      ReportAssertionFailure("ON POINTER ", "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp", 92,
                             "NULL handler");
    } else if (std::strcmp(argv[i], "setenv") == 0 && i + 2 < argc) {
      SetEnvironmentValue(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      std::fprintf(stderr, "report_host: unknown step %s\n", argv[i]);
      return 2;
    }
  }
  return 0;
}
