#ifndef BaselineFile_h
#define BaselineFile_h

// The baseline of --compare: a JSON report of an earlier build
// (docs/qor-inspect-json.md), read back.

#include "ModuleInspection.h"

#include <string>
#include <vector>

// The modules of the inspection report `text`, the content of the file
// `file`. Raises InspectFailure (BadUsage) when it is not an inspection
// report of this format.
std::vector<ModuleReport> BaselineOf(const std::string& text, const std::string& file);

#endif
