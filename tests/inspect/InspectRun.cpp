/*
 * Runs qor-inspect as a child process and turns what it prints into values that the tests can
 * check. InspectJson calls Inspect, which calls InspectThrough, the one place where the
 * environment and the command line are settled before RunChild. On the results work small helpers
 * for keys, lines and paths, and the checks of a binding and of Brenmod's whole report.
 * InspectThenBrenmod joins both halves: it runs another module and Brenmod together, and holds
 * Brenmod's report to the full check.
 */
#include "InspectRun.h"
#include "InspectSystem.h"

#include "InterfaceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

// Normalised as text, without a look at the disk ("a/b/../lib" becomes "a/lib"), because the tests
// compare it character by character with the path that the tool prints.
const std::string kBrenmodFile =
    LibraryFile(ToolPath(fs::path(BUILD_LIBRARY_DIR).lexically_normal().string()), "Brenmod");
// Compared as a whole with what Keys returns, so the order counts too, and a key added to the
// tool's report must be added here.
const std::vector<std::string> kModuleKeys = {
    "name",     "file", "failure",   "output", "marker",    "tables",     "loadedWith",
    "switches", "load", "libraries", "cached", "soundness", "comparison", "sandbox"};
const std::vector<std::string> kSwitchQueries = {"NoV4ContCreation", "IsNewDimActivated",
                                                 "NoLdrLdcActivated", "Slope", "Depth"};

namespace {

// Every binding must have all of these, "framework" and "parent" even when their value is null.
const std::vector<std::string> kBindingKeys = {
    "interface", "identifier", "framework",       "parent",
    "kind",      "kindName",   "dictionaryBinds", "dictionaryFindsName"};

}  // namespace

// With an empty command in front, the tool itself is the program that is run.
ChildResult Inspect(std::vector<std::string> arguments, EnvironmentChanges changes) {
  return InspectThrough({}, std::move(arguments), std::move(changes));
}

// `command` is a program with its arguments that starts the tool in turn, such as one that changes
// the user: {"p", "x"} with {"--all"} runs p, x, the tool, --all.
ChildResult InspectThrough(const std::vector<std::string>& command,
                           std::vector<std::string> arguments, EnvironmentChanges changes) {
  // emplace leaves a key that is already there, so a test's own value, such as QORDevelopmentStage
  // set to TRUE, wins over these defaults.
  for (const char* name : {"QOR_MODULE_PATH", "QORDevelopmentStage"})
    changes.emplace(name, std::nullopt);
  // No run reads another's results unless its test asks for a cache.
  changes.emplace("QOR_INSPECT_CACHE", "");
  // Both insertions are at the front, so the one made last comes first: the tool's path must go in
  // before the command.
  arguments.insert(arguments.begin(), QOR_INSPECT_PATH);
  arguments.insert(arguments.begin(), command.begin(), command.end());
  return RunChild(arguments, changes);
}

// For runs that must succeed silently: even a warning on standard error fails the test. A test
// that expects a message or another exit status calls Inspect and parses the output itself.
JsonValue InspectJson(std::vector<std::string> arguments, EnvironmentChanges changes) {
  arguments.insert(arguments.begin(), "--json");
  const ChildResult result = Inspect(arguments, changes);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return ParseJson(result.out);
}

JsonValue ParseJson(const std::string& document) { return JsonValue::parse(document); }

std::vector<std::string> Keys(const JsonValue& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// The separator goes before each folder but the first, so one folder stands alone and no folders
// give an empty string.
std::string PathList(const std::vector<std::string>& folders) {
  std::string list;
  for (std::size_t at = 0; at < folders.size(); ++at)
    list += (at ? std::string(1, kPathListSeparator) : std::string()) + folders[at];
  return list;
}

// A newline at the end starts no further line: "a\nb\n" gives two lines, "a" gives one and an
// empty text none. A message is thus one line with or without its final newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A null `framework` or `parent` means that the report must hold null there. The value of
// "dictionaryFindsName" is not checked, only that the key is present.
void ExpectBinding(const JsonValue& binding, const char* name, const std::string& identifier,
                   const char* framework, const char* parent, int kind, const char* kindName,
                   bool dictionaryBinds) {
  EXPECT_EQ(Keys(binding), kBindingKeys);
  EXPECT_EQ(binding.at("interface").get<std::string>(), name);
  EXPECT_EQ(binding.at("identifier").get<std::string>(), identifier);
  if (framework)
    EXPECT_EQ(binding.at("framework").get<std::string>(), framework);
  else
    EXPECT_TRUE(binding.at("framework").is_null());
  if (parent)
    EXPECT_EQ(binding.at("parent").get<std::string>(), parent);
  else
    EXPECT_TRUE(binding.at("parent").is_null());
  EXPECT_EQ(binding.at("kind").get<long long>(), kind);
  EXPECT_EQ(binding.at("kindName").get<std::string>(), kindName);
  EXPECT_EQ(binding.at("dictionaryBinds").get<bool>(), dictionaryBinds);
}

// The whole of Brenmod's report: its file, marker and the interfaces
// in table order, each field by field.
void ExpectBrenmodModule(const JsonValue& module) {
  EXPECT_EQ(Keys(module), kModuleKeys);
  EXPECT_TRUE(module.at("failure").is_null());
  EXPECT_TRUE(module.at("soundness").at("sound").get<bool>());
  EXPECT_EQ(module.at("soundness").at("problems").size(), 0u);
  EXPECT_EQ(module.at("name").get<std::string>(), "Brenmod");
  EXPECT_EQ(module.at("file").get<std::string>(), kBrenmodFile);
  // The texts being equal already, this adds that the file exists: equivalent throws when it does
  // not.
  EXPECT_TRUE(fs::equivalent(module.at("file").get<std::string>(), kBrenmodFile));
  EXPECT_EQ(module.at("marker").at("symbol").get<std::string>(), "ORVANTEC_VORTA_INTERNAL_Brenmod");
  EXPECT_EQ(module.at("marker").at("answer").get<long long>(), 1);
  EXPECT_EQ(Keys(module.at("switches")), kSwitchQueries);
  // Its process's libraries, which a cached report rests on: the platform
  // among them, each by an absolute path, the module's own file not (it is
  // loaded through its descriptor).
  const std::vector<std::string> libraries = module.at("libraries").get<std::vector<std::string>>();
  // Compares the start of the file's name only, so a version after it does not matter.
  EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const std::string& library) {
    return fs::path(library).filename().string().rfind(LibraryName("QORPlatform"), 0) == 0;
  })) << module.at("libraries").dump();
  for (const std::string& library : libraries)
    EXPECT_TRUE(fs::path(library).is_absolute()) << library;

  // A failed ASSERT leaves this function only; the caller goes on.
  ASSERT_EQ(module.at("tables").size(), 1u);
  const JsonValue& table = module.at("tables").at(0);
  // The table's size and the number of entries listed are held to two separate constants.
  EXPECT_EQ(table.at("size").get<std::size_t>(), kTableEntries);
  const JsonValue& entries = table.at("entries");
  ASSERT_EQ(entries.size(), kInterfaceCount);
  for (std::size_t i = 0; i < kInterfaceCount; ++i) {
    const InterfaceFacts& expected = kInterfaceTable[i];
    SCOPED_TRACE(expected.name);
    const JsonValue& entry = entries.at(i);
    EXPECT_EQ(Keys(entry), (std::vector<std::string>{"index", "returnsModule", "bindings"}));
    EXPECT_EQ(entry.at("index").get<long long>(), static_cast<long long>(i + 1));
    EXPECT_TRUE(entry.at("returnsModule").get<bool>());
    ASSERT_EQ(entry.at("bindings").size(), 1u);
    ExpectBinding(entry.at("bindings").at(0), expected.name, expected.identifier, "Brenframe",
                  "QORBaseUnknown", 8, "interface", true);
  }
}

// The exit status and standard error are left to the caller, since `file` may be a module that
// makes the run fail. Brenmod comes second, so its full report shows that the run went on after
// `file`.
ModuleThenBrenmod InspectThenBrenmod(const std::string& file, std::vector<std::string> options,
                                     EnvironmentChanges changes) {
  std::vector<std::string> arguments{"--json", "--timeout", "20"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"--file", file, "Brenmod"});
  ModuleThenBrenmod run{Inspect(arguments, changes), nullptr};
  const JsonValue report = ParseJson(run.result.out);
  EXPECT_EQ(report.at("modules").size(), 2u);
  run.first = report.at("modules").at(0);
  ExpectBrenmodModule(report.at("modules").at(1));
  return run;
}

// Takes one element of "modules", not the whole report.
std::string StandardOutputOf(const JsonValue& module) {
  return module.at("output").at("standardOutput").get<std::string>();
}
