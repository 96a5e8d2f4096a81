#ifndef ModuleComparison_h
#define ModuleComparison_h

// --compare: a module's registration tables held against those of a report
// saved from an earlier build: which interfaces, under
// which identifiers, in which order, of which framework, parent and kind.

#include "ModuleInspection.h"

#include <string>
#include <vector>

// How `module` differs from the module of the same name in `baseline`,
// read from `file`; a module that the baseline lacks is one change.
BaselineComparison CompareWithBaseline(const ModuleReport& module,
                                       const std::vector<ModuleReport>& baseline,
                                       const std::string& file);

#endif
