#ifndef RunRequest_h
#define RunRequest_h

// What one run of the tool is asked to do, as the command line said it.

#include "InspectionChild.h"

#include <optional>
#include <string>
#include <vector>

// One module to inspect, as the command line named it.
struct ModuleRequest {
  enum class Kind {
    Name,  // a module name, looked up on the search path
    File,  // a file, opened as given
  };
  Kind kind;
  std::string text;
};

struct RunRequest {
  std::vector<ModuleRequest> modules;   // in command-line order; none with `all`
  bool all = false;                     // every module on the search path
  bool check = false;                   // the exit status says whether all are sound
  std::optional<std::string> find;      // who registers this name or identifier
  std::optional<std::string> baseline;  // the report file to compare the tables with
  bool rescan = false;                  // inspect again what the store knows
  unsigned jobs = 1;                    // inspections at once
  InspectionLimits limits{std::chrono::seconds(10), ProcessLimits{}};
};

#endif
