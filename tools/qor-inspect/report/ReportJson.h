#ifndef ReportJson_h
#define ReportJson_h

// The reports as JSON values, both ways: the tool writes its documents with
// them, and an inspection's child process hands its report to the tool in
// the same form. docs/qor-inspect-json.md describes the documents.

#include "DemoReport.h"
#include "ModuleInspection.h"

#include <nlohmann/json.hpp>

#include <string>

// Keys stay in the order written, so that two reports diff line by line.
using Json = nlohmann::ordered_json;

// Raised by the readers below on a value that is not of the documented
// form (nlohmann's own errors pass through as well).
void to_json(Json& json, const ModuleReport& module);
void from_json(const Json& json, ModuleReport& module);
void to_json(Json& json, const DemoReport& report);
void from_json(const Json& json, DemoReport& report);

class JsonWriter;

// A module's report as to_json has it, written by `out` as it goes (see
// JsonWriter.h): the child's channel, a module's section and the result
// cache's entry all hold this text.
void WriteJson(JsonWriter& out, const ModuleReport& module);

// The same as text: on one line when `indent` < 0, else laid out
// `indent` blanks a level from `level` levels in.
std::string ModuleReportJson(const ModuleReport& module, int indent = -1, int level = 0);

// The document as text: indented by two blanks, with a final newline. A
// byte that is not part of valid UTF-8 (a file name may hold any) is
// written as U+FFFD, so that the document stays valid.
std::string JsonText(const Json& document);

// The document on one line, for another process of this tool to read: a
// child's report, a worker's, the result cache. Shorter, and so quicker to
// read, than JsonText.
std::string CompactJsonText(const Json& document);

// How deep the arrays and objects of the JSON text `text` nest, strings
// left out: a reader of outside input refuses a text that nests past what
// it can be, before parsing, which would cost memory for every level.
int JsonNestingDepth(const std::string& text);

// The version of the documents' format; it changes only when a key's
// meaning does.
inline constexpr int kJsonFormat = 2;

#endif
