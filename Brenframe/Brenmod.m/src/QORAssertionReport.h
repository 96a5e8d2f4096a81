#ifndef QORAssertionReport_h
#define QORAssertionReport_h

// Inside the module: the one-line report of a failed check.

namespace Brenmod {

// Writes ">> ASSERTION FAILED <kind>: <message> [File: <file>:<line>].<<" and a
// newline to standard output in one call, and in development stage hands the
// same line to the platform's abnormal-end log. Null texts print as empty
// fields; kind, message and file are cut at 32, 40 and 128 bytes. Allocates
// nothing and does not flush. Only the first report of the process reads
// "QORDevelopmentStage"; an exception from that read reaches the caller and
// leaves the flag to be computed by the next report.
void ReportAssertionFailure(const char* kind, const char* file, int line, const char* message);

}  // namespace Brenmod

#endif
