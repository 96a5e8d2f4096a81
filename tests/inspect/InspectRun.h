#ifndef InspectRun_h
#define InspectRun_h

// Runs the built qor-inspect in a process of its own, as users run it.

#include "ChildProcess.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The tool's documents as read back; keys in document order.
using JsonValue = nlohmann::ordered_json;

// Parses one complete document; raises nlohmann::json::parse_error on any
// departure from the grammar, trailing text included.
JsonValue ParseJson(const std::string& document);

// The keys of an object, in document order.
std::vector<std::string> Keys(const JsonValue& object);

// Runs the tool with `arguments`. Every run starts without the tool's own
// settings (QOR_MODULE_PATH, QORDevelopmentStage) and without a result
// cache (QOR_INSPECT_CACHE empty), whatever the test runner's environment
// holds; `changes` come on top.
ChildResult Inspect(std::vector<std::string> arguments, EnvironmentChanges changes = {});

// Inspect, through `command` in front of the tool: one that runs it as
// another user, say.
ChildResult InspectThrough(const std::vector<std::string>& command,
                           std::vector<std::string> arguments, EnvironmentChanges changes = {});

// Runs the tool with --json in front of `arguments`, expects success and
// nothing on standard error, and parses the document.
JsonValue InspectJson(std::vector<std::string> arguments, EnvironmentChanges changes = {});

// The JSON run of the module file `file`, then Brenmod, with `options` in
// front: its result, and the first module's report; Brenmod's is checked
// whole, as the module after a failing one must still be reported.
struct ModuleThenBrenmod {
  ChildResult result;
  JsonValue first;
};
ModuleThenBrenmod InspectThenBrenmod(const std::string& file, std::vector<std::string> options = {},
                                     EnvironmentChanges changes = {});

// What a module's report says its code wrote to standard output.
std::string StandardOutputOf(const JsonValue& module);

// Where the build put Brenmod, as the tool reports it.
extern const std::string kBrenmodFile;
// The keys of a module's report, in order.
extern const std::vector<std::string> kModuleKeys;
// Brenmod's switch queries, in report order.
extern const std::vector<std::string> kSwitchQueries;

// Checks one binding of a report field by field; a null `framework` or
// `parent` expects null.
void ExpectBinding(const JsonValue& binding, const char* name, const std::string& identifier,
                   const char* framework, const char* parent, int kind, const char* kindName,
                   bool dictionaryBinds);

// The whole of Brenmod's report: its file, marker and the interfaces
// in table order, each field by field.
void ExpectBrenmodModule(const JsonValue& module);

// The lines of `text`, newlines cut.
std::vector<std::string> Lines(const std::string& text);

#endif
