#ifndef ModuleComparison_h
#define ModuleComparison_h

// --compare: a module's registration tables held against a JSON report of
// an earlier build (docs/qor-inspect-json.md): which interfaces, under
// which identifiers, in which order, of which framework, parent and kind.

#include "ModuleInspection.h"

#include <string>
#include <vector>

// The modules of the inspection report in `file`. Raises InspectFailure
// (BadUsage) when the file cannot be read or is not an inspection report
// of this format.
std::vector<ModuleReport> ReadBaseline(const std::string& file);

// How `module` differs from the module of the same name in `baseline`,
// read from `file`; a module that the baseline lacks is one change.
BaselineComparison CompareWithBaseline(const ModuleReport& module,
                                       const std::vector<ModuleReport>& baseline,
                                       const std::string& file);

#endif
