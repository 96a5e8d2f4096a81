#ifndef InspectOptions_h
#define InspectOptions_h

#include "InspectionChild.h"
#include "ReportOutput.h"
#include "RunRequest.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The module whose layout services --demo runs when no module is given.
inline constexpr char kDemoModule[] = "Brenmod";

// What the command line asks for.
struct InspectOptions {
  std::vector<ModuleRequest> modules;        // in command-line order; one with --demo
  std::optional<std::string> modulePath;     // --module-path, which overrides QOR_MODULE_PATH
  ReportFormat format = ReportFormat::Text;  // --json: Json, one document instead of text
  bool demo = false;                         // --demo: run the layout services on sample documents
  bool help = false;                         // --help: the usage text, nothing loaded
  bool version = false;                      // --version: the tool's version, nothing loaded
  bool check = false;                        // --check: the exit status says whether all are sound
  std::optional<std::string> baseline;       // --compare: the report to compare the tables with
  bool all = false;                          // --all: every module on the search path
  unsigned jobs = 0;                         // -j, --jobs: inspections at once; 0 for every core
  bool quiet = false;                        // --quiet: no progress line on a terminal
  std::optional<std::string> find;           // --find: who registers this name or identifier
  // --cache FILE, or QOR_INSPECT_CACHE, moves the result cache; --no-cache,
  // or QOR_INSPECT_CACHE set empty, turns it off; --rescan inspects every
  // module again, and caches what comes of it.
  std::optional<std::string> cacheFile;
  bool noCache = false;
  bool rescan = false;
  // --strict-sandbox: fail before loading anything when the sandbox of the
  // children cannot be applied whole on this system.
  bool strictSandbox = false;
  // --timeout, --memory-limit, --file-size-limit and --process-limit: what
  // one module's inspection may take.
  InspectionLimits limits{std::chrono::seconds(10),
                          ProcessLimits{std::uint64_t{4096} << 20, std::uint64_t{1024} << 20, 256}};
  // The hidden --inspect-child=CHANNEL: this process is the child that
  // inspects the one module of `modules` and writes its result to CHANNEL.
  std::optional<std::string> childChannel;
};

// Reads the command line; no module at all asks for the list of the
// modules on the search path (but with --demo, which then runs
// kDemoModule's, and with --all or --find, which inspect them all). Raises InspectFailure
// (BadUsage) on an unknown option, a missing option value, an invalid module name or, with --demo,
// more than one module, a time limit that is not a positive number of seconds, a number of jobs
// that is not one from 1 to kMostJobs, or --all beside module names.
InspectOptions ParseOptions(int argc, const char* const* argv);

// The most inspections that -j runs at once.
inline constexpr unsigned kMostJobs = 1024;

// The text that --help prints, in the form that help2man makes a manual
// page of: the usage lines, the description, the options, then the exit
// codes (ExitStatusText).
std::string UsageText();

// The exit codes as --help ends with them, from ExitCodeList.h.
std::string ExitStatusText();

// The line that --version prints.
std::string VersionText();

#endif
