#ifndef InspectRun_h
#define InspectRun_h

// Runs the built qor-inspect in a process of its own, as users run it.

#include "ChildProcess.h"
#include "JsonDocument.h"

#include <string>
#include <vector>

// Runs the tool with `arguments`. Every run starts without the tool's own
// settings (QOR_MODULE_PATH, QORDevelopmentStage), whatever the test
// runner's environment holds; `changes` come on top.
ChildResult Inspect(std::vector<std::string> arguments, EnvironmentChanges changes = {});

// Runs the tool with --json in front of `arguments`, expects success and
// nothing on standard error, and parses the document.
JsonValue InspectJson(std::vector<std::string> arguments, EnvironmentChanges changes = {});

// The lines of `text`, newlines cut.
std::vector<std::string> Lines(const std::string& text);

#endif
