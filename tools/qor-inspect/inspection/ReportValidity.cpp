/*
 * Lists in words whatever in a report breaks the limits, order or forms set here; an empty list
 * means that no rule was broken. Each of the functions returning such a list fills a Defects
 * collector and moves its contents out, going on after a defect so that one call can name several.
 * The module report's check runs the same table rules as RegistrationDefects, then adds its own
 * and those of SandboxDefects. The two functions at the end serve failures instead: which codes a
 * child may give, and how much of a message is kept.
 */
#include "ReportValidity.h"

#include "ModuleInspection.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>

namespace {

constexpr std::size_t kMostTables = 256;
// Bounds the size a table states, not the number of entries that came with it.
constexpr std::int64_t kLargestTable = std::int64_t{1} << 20;
constexpr std::size_t kMostBindings = 1024;
constexpr std::size_t kMostScenes = 64;
constexpr std::size_t kMostCalls = 256;
constexpr std::size_t kMostLines = 1024;
// Far above the libraries of any process: thousands are a program's worth.
constexpr std::size_t kMostLibraries = 4096;
// A load of a day, or of a pebibyte: far past any limit the tool sets.
constexpr std::uint64_t kLongestLoad = std::uint64_t{86400} * 1000 * 1000;
// The shifted operand must have 64 bits: a shift by 50 is undefined for a 32-bit int.
constexpr std::uint64_t kLargestLoad = std::uint64_t{1} << 50;

// Gathers defects in the order they are found. The limits are inclusive: 256 tables pass, 257 add
// "257 tables".
class Defects {
public:
  // Names the length and not the text, so the defect stays short however long the text is.
  void Text(const std::string& what, const std::string& text) {
    if (text.size() > kLongestReportText)
      found_.push_back(what + " of " + std::to_string(text.size()) + " bytes");
  }
  // An absent text passes. The dereferenced one is a plain string, which picks the overload above
  // and so does not recurse.
  void Text(const std::string& what, const std::optional<std::string>& text) {
    if (text) Text(what, *text);
  }
  void Count(const std::string& what, std::size_t count, std::size_t most) {
    if (count > most) found_.push_back(std::to_string(count) + " " + what);
  }
  void Add(std::string defect) { found_.push_back(std::move(defect)); }
  // Empties the collector, hence callable only on an rvalue: callers write
  // std::move(defects).Found() as their last step.
  std::vector<std::string> Found() && { return std::move(found_); }

private:
  std::vector<std::string> found_;
};

// An absolute path of this system, as the loader names a library's file;
// no byte that ends a C string.
bool IsAbsoluteFile(const std::string& path) {
  return path.find('\0') == std::string::npos && std::filesystem::path(path).is_absolute();
}

// 8-4-4-4-12 upper-case hexadecimal digits, as the child writes them.
bool IsIdentifierText(const std::string& text) {
  // 32 digits and 4 hyphens. The hyphens fall at 8, 13, 18 and 23, as each group's length adds to
  // the one before plus its hyphen: 8 + 1 + 4 = 13.
  if (text.size() != 36) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool separator = at == 8 || at == 13 || at == 18 || at == 23;
    if (separator ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

void CheckTable(Defects& defects, const RegistrationTable& table) {
  // Must come before the subtractions below: a size under 2 would make size - 2 negative, and the
  // cast to size_t would turn that into a huge limit. The entries of such a table are not looked
  // at.
  if (table.size < 2 || table.size > kLargestTable) {
    defects.Add("a table of " + std::to_string(table.size) + " entries");
    return;
  }
  defects.Count("entries in a table", table.entries.size(),
                static_cast<std::size_t>(table.size - 2));
  // Starting from 0 makes 1 the lowest index allowed. A table of size 5 takes indices 1 to 3,
  // strictly rising, so 1, 3, 3 reports the second 3.
  int previous = 0;
  for (const TableEntry& entry : table.entries) {
    if (entry.index <= previous || entry.index > table.size - 2)
      defects.Add("entry " + std::to_string(entry.index) + " out of its table's order or range");
    // Updated after a bad entry too: in a table of size 5, the indices 1, 9, 2 report both 9 and
    // 2.
    previous = entry.index;
    defects.Count("bindings in an entry", entry.bindings.size(), kMostBindings);
    for (const InterfaceBinding& binding : entry.bindings) {
      if (!IsIdentifierText(binding.identifier)) defects.Add("an identifier not of its form");
      defects.Text("a name", binding.name);
      defects.Text("a framework", binding.framework);
      defects.Text("a parent", binding.parent);
    }
  }
}

// The rules of the registration tables, of the module's and of the
// libraries loaded with it.
void CheckRegistrations(Defects& defects, const ModuleReport& report) {
  defects.Count("tables", report.tables.size(), kMostTables);
  for (const RegistrationTable& table : report.tables) CheckTable(defects, table);
  // Summed over the companions, since a limit for each would not bound the whole: two of them with
  // 200 and 100 tables exceed 256 together. The module's own tables are counted apart.
  std::size_t companionTables = 0;
  for (const CompanionTables& companion : report.loadedWith) {
    defects.Text("a companion's file", companion.file);
    companionTables += companion.tables.size();
    for (const RegistrationTable& table : companion.tables) CheckTable(defects, table);
  }
  defects.Count("tables of companions", companionTables, kMostTables);
}

}  // namespace

std::vector<std::string> RegistrationDefects(const ModuleReport& report) {
  Defects defects;
  CheckRegistrations(defects, report);
  return std::move(defects).Found();
}

// Accepts a successful report as it stands before a run adds anything to it: no failure, no
// captured output, no cache mark and no comparison.
std::vector<std::string> ReportDefects(const ModuleReport& report) {
  Defects defects;
  defects.Text("a marker", report.markerSymbol);
  if (report.markerAnswer != 1)
    defects.Add("a marker answering " + std::to_string(report.markerAnswer));
  if (report.failure) defects.Add("a failure beside the report");
  if (!report.output.standardOutput.empty() || !report.output.standardError.empty())
    defects.Add("output of its own");
  CheckRegistrations(defects, report);
  const std::vector<std::string>& queries = SwitchQueries();
  // The sizes are compared first, because the loop indexes both lists with the same position. The
  // queries must also stand in the tool's order.
  bool sameQueries = report.switches.size() == queries.size();
  for (std::size_t at = 0; sameQueries && at < queries.size(); ++at)
    sameQueries = report.switches[at].query == queries[at];
  if (!sameQueries) defects.Add("switches other than the tool's queries");
  // The cost is required, unlike the sandbox level below, which may be absent without a defect.
  if (!report.load)
    defects.Add("no cost of its load");
  else if (report.load->microseconds > kLongestLoad || report.load->residentBytes > kLargestLoad)
    defects.Add("a cost of its load out of range");
  if (report.cached) defects.Add("a report that says it came from the cache");
  if (report.comparison) defects.Add("a comparison with a baseline, which only a run makes");
  defects.Count("libraries", report.libraries.size(), kMostLibraries);
  for (const std::string& library : report.libraries) {
    defects.Text("a library's file", library);
    // Each is a file that the cache asks again: an absolute path alone.
    if (!IsAbsoluteFile(library)) defects.Add("a library's file that is no absolute path");
  }
  if (report.sandbox)
    for (std::string& defect : SandboxDefects(*report.sandbox)) defects.Add(std::move(defect));
  return std::move(defects).Found();
}

std::vector<std::string> SandboxDefects(const SandboxLevel& sandbox) {
  Defects defects;
  if (sandbox.landlockAbi < 0 || sandbox.landlockAbi > kHighestLandlockAbi)
    defects.Add("a Landlock ABI of " + std::to_string(sandbox.landlockAbi));
  // A protection may be claimed only from the ABI its facts give: one that needs 3 is a defect at
  // ABI 2 and passes at 3.
  for (const ProtectionFacts& facts : kProtections)
    if (sandbox.Has(facts.protection) && facts.landlockAbi > sandbox.landlockAbi)
      defects.Add(std::string("a protection of ") + facts.key + " that its Landlock ABI lacks");
  return std::move(defects).Found();
}

// Walks scenes, then calls, then the lines and components of a call. A count over its limit is
// reported, and the items are still checked.
std::vector<std::string> ReportDefects(const DemoReport& report) {
  Defects defects;
  defects.Text("a module name", report.module);
  defects.Text("a file name", report.file);
  if (!report.output.standardOutput.empty() || !report.output.standardError.empty())
    defects.Add("output of its own");
  defects.Count("scenes", report.scenes.size(), kMostScenes);
  for (const DemoScene& scene : report.scenes) {
    defects.Text("a scene's name", scene.name);
    defects.Text("a scene's description", scene.description);
    defects.Count("calls in a scene", scene.calls.size(), kMostCalls);
    for (const DemoCall& call : scene.calls) {
      defects.Text("a service", call.service);
      defects.Text("an argument", call.argument);
      defects.Text("an out-parameter", call.outArgument);
      if (call.out) defects.Text("a container", call.out->container);
      // A call that raised nothing has no exception texts to measure.
      if (call.raised) {
        defects.Text("an exception's type", call.raised->type);
        defects.Text("an exception's text", call.raised->what);
      }
      defects.Count("report lines of a call", call.report.size(), kMostLines);
      for (const std::string& line : call.report) defects.Text("a report line", line);
      defects.Count("unbalanced components of a call", call.unbalanced.size(), kMostLines);
      for (const ReferenceChange& change : call.unbalanced)
        defects.Text("a component", change.component);
    }
  }
  return std::move(defects).Found();
}

bool IsChildFailure(ExitCode code) { return FactsOf(code).fromChild; }

// The limit bounds the part kept, not the result, which is longer by the suffix. With a limit of
// 100, a message of 250 bytes gives its first 100 and "... (250 bytes in all)".
std::string Shortened(const std::string& message) {
  if (message.size() <= kLongestFailureMessage) return message;
  return message.substr(0, kLongestFailureMessage) + "... (" + std::to_string(message.size()) +
         " bytes in all)";
}
