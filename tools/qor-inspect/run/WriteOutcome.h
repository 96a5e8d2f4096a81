#ifndef WriteOutcome_h
#define WriteOutcome_h

// The report of a run written out as it is put together: a module that the
// store served from its section as the store keeps it, read as it is
// written, so that a warm run holds no more than a batch of sections at a
// time; the others from their reports.

#include "InspectionRun.h"
#include "ReportOutput.h"
#include "ResultStore.h"

#include <functional>
#include <string>

// Writes `outcome`'s report in `format` to `sink`, the same bytes as
// Render(format, outcome.report) would give were every report whole. A
// module whose section the store cannot give is written as a failure that
// says so. What the store warns of meanwhile goes to `warn` and into the
// report's warnings, before what follows the modules is written.
void WriteOutcome(ReportFormat format, RunOutcome& outcome, ResultStore* store,
                  const ReportWriter::Sink& sink,
                  const std::function<void(const std::string&)>& warn);

#endif
