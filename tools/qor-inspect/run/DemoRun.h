#ifndef DemoRun_h
#define DemoRun_h

// --demo: the layout services of one module run on sample documents, in a
// child of their own.

#include "DemoReport.h"
#include "ModuleSource.h"
#include "RunRequest.h"

struct DemoOutcome {
  DemoReport report;
  // With --check, why it is not sound: every call gives back every
  // reference it took. One line each; empty when it is.
  std::vector<std::string> problems;
  ExitCode status = ExitCode::Success;
};

// Runs the demo of the one module of `request`. Raises InspectFailure for
// what keeps it from running (not found, not loadable, no layout
// services, a crash...).
DemoOutcome RunDemo(const RunRequest& request, const ModuleSource& source);

#endif
