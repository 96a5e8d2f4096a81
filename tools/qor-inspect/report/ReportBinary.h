#ifndef ReportBinary_h
#define ReportBinary_h

// A module's report in the tool's own binary form, for one process of the
// tool to hand another: an inspection's child hands its worker its report
// so, and a worker the run what came of a module's inspection. Written and
// read in one pass, each field as it lies in memory (both sides are the
// same program), where JSON would be written and parsed, with a document
// in memory, at every step. Its texts are well-formed UTF-8, as the JSON
// writer writes them: each ill-formed part of a text is written as U+FFFD.

#include "ModuleInspection.h"

#include <string>
#include <string_view>

// Appends `report`, every field of it, to `out`.
void AppendBinary(std::string& out, const ModuleReport& report);

// The report that `bytes` hold, from their start; `used` is set to how
// many bytes it took. Read as outside input (a child's code may have
// written them): raises std::runtime_error, whose text says why ("it ends
// early"), when the bytes end early or hold a count past what they can, a
// text of no well-formed UTF-8, an exit code that the tool has not, or a
// flag that is neither 0 nor 1. What it reads is held to the rules of
// ReportValidity.h by whoever reads it.
ModuleReport ModuleReportFromBinary(std::string_view bytes, std::size_t& used);

#endif
