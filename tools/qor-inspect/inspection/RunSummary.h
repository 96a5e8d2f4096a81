#ifndef RunSummary_h
#define RunSummary_h

// What a run found, taken together: every cause it names on standard
// error, and the counts of its last line. The run layer (run/) works them
// out; the writers (report/) show them.

#include "ExitCode.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One cause that the run names: a module that failed, was not sound or
// changed from the baseline, a collision of modules, or the run's own
// (nothing checked). Each is one line of standard error.
struct RunFault {
  ExitCode code;
  std::string module;   // the module it is about; empty for several or none
  std::string message;  // the line, without the program's name
};

// Codes with how many times each was met, in the order of the codes.
using CodeCounts = std::vector<std::pair<ExitCode, std::size_t>>;

struct RunSummary {
  std::size_t modules = 0;           // reported: inspected, or failed
  std::size_t inspected = 0;         // of them, without a failure
  std::optional<std::size_t> sound;  // with --check: inspected and sound
  CodeCounts failures;               // the failed modules by cause
  CodeCounts collisions;             // with --check, by rule
  std::size_t incompatible = 0;      // with --compare
  std::size_t cached = 0;            // reports taken from the result cache
  std::size_t notModules = 0;        // files named as a module's that export no marker
  std::size_t skipped = 0;           // entries named as a module's that are no file of one
  std::size_t foldersNotRead = 0;    // folders of the search path
  ExitCode status = ExitCode::Success;
};

#endif
