#ifndef ReportBinary_h
#define ReportBinary_h

// A module's report in the tool's own binary form, for one process of a
// run to hand another: a worker gives the run what came of a module's
// inspection so. Written and read in one pass, each field as it lies in
// memory (both sides are the same program), where JSON would be written
// and parsed once more. A report that a child sends is JSON and checked
// (InspectionChild.h) before it is ever written in this form.

#include "ModuleInspection.h"

#include <string>
#include <string_view>

// Appends `report`, every field of it, to `out`.
void AppendBinary(std::string& out, const ModuleReport& report);

// The report that `bytes` hold whole, from their start; `used` is set to
// how many bytes it took. Read as outside input all the same: raises
// std::runtime_error when the bytes end early, or hold a count past what
// they can, an exit code that the tool has not, or a flag that is neither
// 0 nor 1.
ModuleReport ModuleReportFromBinary(std::string_view bytes, std::size_t& used);

#endif
