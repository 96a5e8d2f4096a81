#ifndef BaselineFile_h
#define BaselineFile_h

// The baseline of --compare: a JSON report of an earlier build
// (docs/qor-inspect-json.md), read back.

#include "ModuleInspection.h"

#include <string>
#include <vector>

// The modules of the inspection report in `file`. Raises InspectFailure
// (BadUsage) when the file cannot be read or is not an inspection report
// of this format.
std::vector<ModuleReport> ReadBaseline(const std::string& file);

#endif
