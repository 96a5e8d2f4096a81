/*
 * Gives the JSON form of module reports, demo reports, module lists and searches, and reads the
 * first two back. Modules are written straight to text through JsonWriter, the other documents are
 * built as Json values and dumped, and both ways must lay text out alike because module sections
 * are spliced into a dumped inspection document. Reading goes the other way, from from_json
 * through the helpers named From, which raise on a missing key, a wrong type or a number out of
 * range. Values that follow from other fields, such as soundness, are written for readers of the
 * JSON but mostly ignored on the way back.
 */
#include "ReportJson.h"

#include "JsonWriter.h"
#include "ReportOutput.h"
#include "ReportSections.h"
#include "Soundness.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

// An absent value keeps its key and is written as null, which Optional turns back into an empty
// optional.
template <class T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// An integer of type T from a JSON integer within T's range: a fraction, or
// a number past the range, is refused (converting either would be
// undefined, and what is read may be anybody's).
template <class T>
T Integer(const Json& value) {
  static_assert(std::is_integral_v<T>);
  // Asked first because is_number_integer holds for unsigned numbers too, and a value above the
  // signed 64-bit range would be misread by the other branch. For an int, 3000000000 comes in
  // here, exceeds 2147483647 and falls through to the throw.
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return static_cast<T>(number);
  } else if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    // The two cases are kept apart so that signed and unsigned numbers are never compared
    // directly. A -1 read for an unsigned type fails the test for number >= 0 and is refused.
    if constexpr (std::is_signed_v<T>) {
      if (number >= std::numeric_limits<T>::min() && number <= std::numeric_limits<T>::max())
        return static_cast<T>(number);
    } else if (number >= 0 && static_cast<std::uint64_t>(number) <= std::numeric_limits<T>::max()) {
      return static_cast<T>(number);
    }
  }
  throw std::runtime_error("a number that is no integer of its range");
}

// A code of the one list; any other number is refused, not cast.
ExitCode ExitCodeFrom(const Json& value) {
  const int number = Integer<int>(value);
  if (!IsExitCode(number)) throw std::runtime_error("an exit code that the tool has not");
  return static_cast<ExitCode>(number);
}

template <class T>
std::optional<T> Optional(const Json& value) {
  // Null is the only way to say absent here; a missing key has already raised in the caller's
  // at(). Integers take the way through Integer to be held to their range, where get alone would
  // convert silently.
  if (value.is_null()) return std::nullopt;
  if constexpr (std::is_integral_v<T>)
    return Integer<T>(value);
  else
    return value.get<T>();
}

// A count of the reader's own: a negative or fractional number is none.
std::uint64_t Unsigned(const Json& value) {
  // The parser stores an integer without a minus sign as unsigned, so this one test turns away -1,
  // 1.5 and text alike.
  if (!value.is_number_unsigned()) throw std::runtime_error("a count that is not one");
  return value.get<std::uint64_t>();
}

void Write(JsonWriter& out, const InterfaceBinding& binding) {
  out.BeginObject();
  out.Key("interface");
  out.StringOrNull(binding.name);
  out.Key("identifier");
  out.String(binding.identifier);
  out.Key("framework");
  out.StringOrNull(binding.framework);
  out.Key("parent");
  out.StringOrNull(binding.parent);
  out.Key("kind");
  out.IntegerOrNull(binding.kind);
  out.Key("kindName");
  // The name follows from the number in `kind`, is null along with it, and is not read by
  // BindingFrom.
  out.StringOrNull(binding.kind ? std::optional<std::string_view>(KindName(*binding.kind))
                                : std::nullopt);
  out.Key("dictionaryBinds");
  out.Bool(binding.dictionaryBinds);
  out.Key("dictionaryFindsName");
  out.Bool(binding.dictionaryFindsName);
  out.EndObject();
}

// The reverse of Write for a binding, key by key; kindName is left aside since it follows from
// kind. A key renamed on one side must be renamed on the other, or at() raises.
InterfaceBinding BindingFrom(const Json& json) {
  InterfaceBinding binding;
  binding.name = Optional<std::string>(json.at("interface"));
  binding.identifier = json.at("identifier").get<std::string>();
  binding.framework = Optional<std::string>(json.at("framework"));
  binding.parent = Optional<std::string>(json.at("parent"));
  binding.kind = Optional<int>(json.at("kind"));
  binding.dictionaryBinds = json.at("dictionaryBinds").get<bool>();
  // Reports written before the lookup by name was asked have none.
  if (const auto findsName = json.find("dictionaryFindsName"); findsName != json.end())
    binding.dictionaryFindsName = findsName->get<bool>();
  return binding;
}

void Write(JsonWriter& out, const RegistrationTable& table) {
  out.BeginObject();
  out.Key("size");
  out.Integer(table.size);
  out.Key("entries");
  out.BeginArray();
  for (const TableEntry& entry : table.entries) {
    out.BeginObject();
    out.Key("index");
    out.Integer(entry.index);
    out.Key("returnsModule");
    out.Bool(entry.returnsModule);
    out.Key("bindings");
    out.BeginArray();
    for (const InterfaceBinding& binding : entry.bindings) Write(out, binding);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

void Write(JsonWriter& out, const std::vector<RegistrationTable>& tables) {
  out.BeginArray();
  for (const RegistrationTable& table : tables) Write(out, table);
  out.EndArray();
}

void Write(JsonWriter& out, const ModuleOutput& output) {
  out.BeginObject();
  out.Key("standardOutput");
  out.String(output.standardOutput);
  out.Key("standardError");
  out.String(output.standardError);
  out.EndObject();
}

RegistrationTable TableFrom(const Json& json) {
  RegistrationTable table;
  // The size is taken as the report states it. It is not compared here with the entries, nor are
  // their indexes.
  table.size = Integer<int>(json.at("size"));
  for (const Json& entryJson : json.at("entries")) {
    TableEntry entry;
    entry.index = Integer<int>(entryJson.at("index"));
    entry.returnsModule = entryJson.at("returnsModule").get<bool>();
    for (const Json& binding : entryJson.at("bindings"))
      entry.bindings.push_back(BindingFrom(binding));
    table.entries.push_back(std::move(entry));
  }
  return table;
}

// The demo's document needs the output as a Json value, while module reports write it through
// JsonWriter. Both forms must keep the same two keys, because OutputFrom reads either.
Json ToJson(const ModuleOutput& output) {
  return {{"standardOutput", output.standardOutput}, {"standardError", output.standardError}};
}

ModuleOutput OutputFrom(const Json& json) {
  return {json.at("standardOutput").get<std::string>(),
          json.at("standardError").get<std::string>()};
}

const char* OutStateName(DemoOut::State state) {
  switch (state) {
    case DemoOut::State::Unchanged:
      return "unchanged";
    case DemoOut::State::Null:
      return "null";
    case DemoOut::State::Container:
      return "container";
  }
  return "";
}

DemoOut::State OutStateFrom(const std::string& name) {
  // Looks the name up through OutStateName, so that the words stand in one place. A new state
  // needs a case there and a place in this list, or what was written could not be read back.
  for (const DemoOut::State state :
       {DemoOut::State::Unchanged, DemoOut::State::Null, DemoOut::State::Container})
    if (name == OutStateName(state)) return state;
  throw std::runtime_error("no out-parameter state '" + name + "'");
}

Json ToJson(const DemoCall& call) {
  Json out = nullptr;
  if (call.out)
    out = {{"state", OutStateName(call.out->state)},
           {"container", call.out->state == DemoOut::State::Container ? Json(call.out->container)
                                                                      : Json(nullptr)}};
  // Holds only the components whose count differs after the call, as listed in `unbalanced`;
  // "balanced" below is just whether that list is empty.
  Json changed = Json::array();
  for (const ReferenceChange& change : call.unbalanced)
    changed.push_back(
        {{"component", change.component}, {"before", change.before}, {"after", change.after}});
  // The call's text, the result's name and "balanced" are there for people and tools that read the
  // document. CallFrom rebuilds the call without them.
  return {{"call", CallText(call)},
          {"service", call.service},
          {"argument", call.argument},
          {"outArgument", OrNull(call.outArgument)},
          {"result", call.result ? Json{{"name", ResultName(*call.result)},
                                        {"code", ResultCode(*call.result)}}
                                 : Json(nullptr)},
          {"out", out},
          {"exception", call.raised ? Json{{"type", call.raised->type}, {"what", call.raised->what}}
                                    : Json(nullptr)},
          {"report", call.report},
          {"references", {{"balanced", call.unbalanced.empty()}, {"changed", changed}}}};
}

DemoCall CallFrom(const Json& json) {
  DemoCall call;
  call.service = json.at("service").get<std::string>();
  call.argument = json.at("argument").get<std::string>();
  call.outArgument = Optional<std::string>(json.at("outArgument"));
  // Only the code is read, as hexadecimal with or without 0x; the name follows from it. Text that
  // does not begin with a number makes std::stoul raise, which refuses the report like any other
  // bad field.
  if (const Json& result = json.at("result"); !result.is_null())
    call.result =
        static_cast<HRESULT>(std::stoul(result.at("code").get<std::string>(), nullptr, 16));
  // A null container becomes an empty string, the counterpart of what ToJson writes for the states
  // that have none.
  if (const Json& out = json.at("out"); !out.is_null())
    call.out = DemoOut{OutStateFrom(out.at("state").get<std::string>()),
                       Optional<std::string>(out.at("container")).value_or("")};
  if (const Json& raised = json.at("exception"); !raised.is_null())
    call.raised =
        DemoException{raised.at("type").get<std::string>(), raised.at("what").get<std::string>()};
  call.report = json.at("report").get<std::vector<std::string>>();
  for (const Json& change : json.at("references").at("changed"))
    call.unbalanced.push_back({change.at("component").get<std::string>(),
                               Integer<unsigned long>(change.at("before")),
                               Integer<unsigned long>(change.at("after"))});
  return call;
}

// The words of the JSON for each kind of change. A new kind needs its case here as well as its
// place in the kLastOf of ReportBinary.cpp.
const char* ChangeName(BaselineChange::Kind kind) {
  switch (kind) {
    case BaselineChange::Kind::Added:
      return "added";
    case BaselineChange::Kind::Removed:
      return "removed";
    case BaselineChange::Kind::Moved:
      return "moved";
    case BaselineChange::Kind::Changed:
      return "changed";
  }
  return "";
}

// Null says that no comparison was made, which differs from a comparison with an empty list of
// changes. from_json does not read this member back, so a report that went through JSON has no
// comparison.
void Write(JsonWriter& out, const std::optional<BaselineComparison>& comparison) {
  if (!comparison) return out.Null();
  out.BeginObject();
  out.Key("baseline");
  out.String(comparison->baseline);
  out.Key("compatible");
  out.Bool(comparison->Compatible());
  out.Key("changes");
  out.BeginArray();
  for (const BaselineChange& change : comparison->changes) {
    out.BeginObject();
    out.Key("change");
    out.String(ChangeName(change.kind));
    out.Key("interface");
    out.String(change.interfaceName);
    out.Key("detail");
    out.String(change.detail);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

Json ToJson(const Registration& registration) {
  return {{"interface", registration.interfaceName},
          {"identifier", registration.identifier},
          {"module", registration.module},
          {"file", registration.file}};
}

Json ToJson(const std::vector<RunFault>& faults) {
  Json list = Json::array();
  // A fault that belongs to no module has an empty name, which is written as null so that it
  // cannot be taken for a module's name.
  for (const RunFault& fault : faults)
    list.push_back({{"exitCode", static_cast<int>(fault.code)},
                    {"module", fault.module.empty() ? Json(nullptr) : Json(fault.module)},
                    {"message", fault.message}});
  return list;
}

Json ToJson(const CodeCounts& counts) {
  // A list of code and count pairs rather than an object, because member names in JSON are text
  // and the codes would cease to be numbers.
  Json list = Json::array();
  for (const auto& [code, count] : counts)
    list.push_back({{"exitCode", static_cast<int>(code)}, {"count", count}});
  return list;
}

Json ToJson(const std::optional<RunSummary>& summary) {
  // Without a summary the member is null, not missing, so the document keeps its set of keys.
  if (!summary) return nullptr;
  return {{"modules", summary->modules},
          {"inspected", summary->inspected},
          {"sound", summary->sound ? Json(*summary->sound) : Json(nullptr)},
          {"failures", ToJson(summary->failures)},
          {"collisions", ToJson(summary->collisions)},
          {"incompatible", summary->incompatible},
          {"cached", summary->cached},
          {"notModules", summary->notModules},
          {"skipped", summary->skipped},
          {"foldersNotRead", summary->foldersNotRead},
          {"exitStatus", static_cast<int>(summary->status)},
          {"line", SummaryLine(*summary)}};
}

// SandboxFrom compares against this same word, so changing it makes reports written earlier
// unreadable.
const char* MemoryScopeName(MemoryScope scope) {
  switch (scope) {
    case MemoryScope::Processes:
      return "processes";
  }
  return "";
}

void Write(JsonWriter& out, const std::optional<SandboxLevel>& sandbox) {
  if (!sandbox) return out.Null();
  out.BeginObject();
  out.Key("landlockAbi");
  out.Integer(sandbox->landlockAbi);
  out.Key("complete");
  out.Bool(sandbox->Complete());
  out.Key("memory");
  out.String(MemoryScopeName(sandbox->memory));
  out.Key("protections");
  out.BeginObject();
  // One member for each protection of the list, whether applied or not, so that a reader can tell
  // "not applied" from "not known".
  for (const ProtectionFacts& facts : kProtections) {
    out.Key(facts.key);
    out.Bool(sandbox->Has(facts.protection));
  }
  out.EndObject();
  out.EndObject();
}

// Every protection of the list, each once, and a completeness that agrees.
SandboxLevel SandboxFrom(const Json& json) {
  SandboxLevel sandbox;
  sandbox.landlockAbi = Integer<int>(json.at("landlockAbi"));
  if (json.at("memory").get<std::string>() != MemoryScopeName(MemoryScope::Processes))
    throw std::runtime_error("a memory scope that the tool has not");
  // The equal count together with at() for each key of the list leaves no room for a missing or an
  // unknown protection. It also means that a report written with a shorter or longer list is
  // refused.
  const Json& protections = json.at("protections");
  if (!protections.is_object() || protections.size() != kProtectionCount)
    throw std::runtime_error("protections other than the sandbox's");
  for (const ProtectionFacts& facts : kProtections)
    sandbox.applied[static_cast<std::size_t>(facts.protection)] =
        protections.at(facts.key).get<bool>();
  // Must come after the protections are filled in, since Complete() is asked of the level just
  // read. Completeness is never taken from the JSON, only checked against it.
  if (json.at("complete").get<bool>() != sandbox.Complete())
    throw std::runtime_error("a sandbox whose completeness says otherwise");
  return sandbox;
}

// The same shape as the Write below gives for modules; the two must be changed together.
Json Soundness(const std::vector<std::string>& problems) {
  return {{"sound", problems.empty()}, {"problems", problems}};
}

void Write(JsonWriter& out, const std::vector<std::string>& problems) {
  out.BeginObject();
  out.Key("sound");
  out.Bool(problems.empty());
  out.Key("problems");
  out.BeginArray();
  for (const std::string& problem : problems) out.String(problem);
  out.EndArray();
  out.EndObject();
}

// The switches as an object of one member a query; a query given twice is
// one member, where it came first, with the answer given last.
void WriteSwitches(JsonWriter& out, const std::vector<SwitchAnswer>& switches) {
  out.BeginObject();
  // JsonWriter does not look for repeated keys, so this loop has to. The answers a=1, b=2, a=3
  // come out as {"a":3,"b":2}: the second a is skipped because one stands before it, and the first
  // took its value from the search that starts at the end.
  for (auto at = switches.begin(); at != switches.end(); ++at) {
    const auto same = [&](const SwitchAnswer& other) { return other.query == at->query; };
    if (std::any_of(switches.begin(), at, same)) continue;
    const auto last = std::find_if(switches.rbegin(), switches.rend(), same);
    out.Key(at->query);
    out.IntegerOrNull(last->answer);
  }
  out.EndObject();
}

}  // namespace

// Writes the same keys whether or not the inspection succeeded. With a failure the marker and the
// soundness are null, while tables, switches and output are still written with whatever the report
// holds. The order of the calls is the order of the members in the text, and from_json must know
// any key added here if it is to survive a round trip.
void WriteJson(JsonWriter& out, const ModuleReport& module) {
  const bool inspected = !module.failure;
  out.BeginObject();
  out.Key("name");
  out.String(module.name);
  out.Key("file");
  if (module.file.empty())
    out.Null();
  else
    out.String(module.file);
  out.Key("failure");
  if (inspected) {
    out.Null();
  } else {
    out.BeginObject();
    out.Key("exitCode");
    out.Integer(static_cast<int>(module.failure->code));
    out.Key("message");
    out.String(module.failure->message);
    out.EndObject();
  }
  out.Key("output");
  Write(out, module.output);
  out.Key("marker");
  if (inspected) {
    out.BeginObject();
    out.Key("symbol");
    out.String(module.markerSymbol);
    out.Key("answer");
    out.Integer(module.markerAnswer);
    out.EndObject();
  } else {
    out.Null();
  }
  out.Key("tables");
  Write(out, module.tables);
  out.Key("loadedWith");
  out.BeginArray();
  for (const CompanionTables& companion : module.loadedWith) {
    out.BeginObject();
    out.Key("file");
    out.String(companion.file);
    out.Key("tables");
    Write(out, companion.tables);
    out.EndObject();
  }
  out.EndArray();
  out.Key("switches");
  WriteSwitches(out, module.switches);
  out.Key("load");
  if (module.load) {
    out.BeginObject();
    out.Key("microseconds");
    out.Unsigned(module.load->microseconds);
    out.Key("residentBytes");
    out.Unsigned(module.load->residentBytes);
    out.EndObject();
  } else {
    out.Null();
  }
  out.Key("libraries");
  out.BeginArray();
  for (const std::string& library : module.libraries) out.String(library);
  out.EndArray();
  out.Key("cached");
  out.Bool(module.cached);
  out.Key("soundness");
  // Worked out from the report at the time of writing, never stored in it. A module that failed
  // gets null, since an empty list of problems would call it sound.
  if (inspected)
    Write(out, SoundnessProblems(module));
  else
    out.Null();
  out.Key("comparison");
  Write(out, module.comparison);
  out.Key("sandbox");
  Write(out, module.sandbox);
  out.EndObject();
}

std::string ModuleReportJson(const ModuleReport& module, int indent, int level) {
  std::string text;
  // The writer holds a reference to `text`, which must therefore outlive it; nothing needs
  // flushing before the return.
  JsonWriter out(text, indent, level);
  WriteJson(out, module);
  return text;
}

void to_json(Json& json, const ModuleReport& module) {
  // Goes through the text so that WriteJson stays the only place that knows a module's layout.
  // That costs a write and a parse, so where only text is wanted ModuleReportJson is the cheaper
  // way.
  json = Json::parse(ModuleReportJson(module));
}

void from_json(const Json& json, ModuleReport& module) {
  // Starts from a fresh report, so that members which are null or missing below keep their
  // defaults instead of what the caller's object held. If a later step raises, the object is left
  // partly filled.
  module = ModuleReport();
  module.name = json.at("name").get<std::string>();
  // An empty path is written as null, and null is read back as an empty path.
  module.file = Optional<std::string>(json.at("file")).value_or("");
  if (const Json& failure = json.at("failure"); !failure.is_null())
    module.failure = ModuleFailure{ExitCodeFrom(failure.at("exitCode")),
                                   failure.at("message").get<std::string>()};
  module.output = OutputFrom(json.at("output"));
  // A failed module has a null marker; its symbol and answer then stay at their defaults.
  if (const Json& marker = json.at("marker"); !marker.is_null()) {
    module.markerSymbol = marker.at("symbol").get<std::string>();
    module.markerAnswer = Integer<int>(marker.at("answer"));
  }
  for (const Json& table : json.at("tables")) module.tables.push_back(TableFrom(table));
  // Looked up with find, so a report without this key is accepted and gives an empty list. Once
  // the key is there, each companion must have both its file and its tables.
  if (const auto loadedWith = json.find("loadedWith"); loadedWith != json.end())
    for (const Json& companion : *loadedWith) {
      CompanionTables read{companion.at("file").get<std::string>(), {}};
      for (const Json& table : companion.at("tables")) read.tables.push_back(TableFrom(table));
      module.loadedWith.push_back(std::move(read));
    }
  // items() gives the member's name as the query and its value as the answer, where null stands
  // for a query without one. Since the writer merges repeated queries, the list read may be
  // shorter than the one written.
  for (const auto& [query, answer] : json.at("switches").items())
    module.switches.push_back({query, Optional<int>(answer)});
  // Reports written before these two keys came have neither.
  if (const auto load = json.find("load"); load != json.end() && !load->is_null())
    module.load = LoadCost{Unsigned(load->at("microseconds")), Unsigned(load->at("residentBytes"))};
  if (const auto cached = json.find("cached"); cached != json.end())
    module.cached = cached->get<bool>();
  if (const auto libraries = json.find("libraries"); libraries != json.end())
    module.libraries = libraries->get<std::vector<std::string>>();
  // Nor reports written before the sandbox, or on a system without one.
  if (const auto sandbox = json.find("sandbox"); sandbox != json.end() && !sandbox->is_null())
    module.sandbox = SandboxFrom(*sandbox);
}

void to_json(Json& json, const DemoReport& report) {
  // Builds the document from the inside out: calls into scenes, scenes into the report. The
  // soundness is worked out here and, as with modules, not read back by from_json.
  Json scenes = Json::array();
  for (const DemoScene& scene : report.scenes) {
    Json calls = Json::array();
    for (const DemoCall& call : scene.calls) calls.push_back(ToJson(call));
    scenes.push_back({{"name", scene.name}, {"description", scene.description}, {"calls", calls}});
  }
  json = {{"module", {{"name", report.module}, {"file", report.file}}},
          {"output", ToJson(report.output)},
          {"scenes", scenes},
          {"soundness", Soundness(SoundnessProblems(report))}};
}

void from_json(const Json& json, DemoReport& report) {
  // Cleared first, because the scenes below are appended and would otherwise follow those already
  // in the object.
  report = DemoReport();
  report.module = json.at("module").at("name").get<std::string>();
  report.file = json.at("module").at("file").get<std::string>();
  report.output = OutputFrom(json.at("output"));
  for (const Json& sceneJson : json.at("scenes")) {
    DemoScene scene{sceneJson.at("name").get<std::string>(),
                    sceneJson.at("description").get<std::string>(),
                    {}};
    for (const Json& call : sceneJson.at("calls")) scene.calls.push_back(CallFrom(call));
    report.scenes.push_back(std::move(scene));
  }
}

// Finds how deep a text nests by one pass over its bytes, with neither recursion nor a parse, so
// that the depth is known before a parser sees the text. Brackets inside strings do not count:
// [{"a":"[["}] gives 2, and a text with no bracket outside a string gives 0.
int JsonNestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      // Skips the escaped character, so that the quote in \" does not end the string and turn the
      // rest of the text inside out.
      if (c == '\\')
        ++at;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string CompactJsonText(const Json& document) {
  // An indent of -1 puts the document on one line, and false leaves characters beyond ASCII as
  // they are. With the replace handler ill-formed UTF-8 becomes U+FFFD; the default handler would
  // raise instead.
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonText(const Json& document) {
  // The indent of 2 is also assumed by JsonSection, JsonEnd and kNoModules, which have to change
  // with it.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RenderJson(const DemoReport& report) {
  Json document = {{"document", "demo"}, {"format", kJsonFormat}};
  // Adds the members that to_json gives for the demo to the two that name the kind and format of
  // the document.
  document.update(Json(report));
  return JsonText(document);
}

namespace {

// Must match, blank included, what JsonText gives for an empty array, or the searches below find
// nothing. No string value can match it by accident, because quotes inside strings are escaped.
constexpr char kNoModules[] = "\"modules\": []";

// The inspection document with its modules left out: the writer puts them
// in, one at a time, where this text holds kNoModules.
std::string DocumentWithoutModules(const InspectionReport& report) {
  Json collisions = Json::array();
  for (const RegistrationConflict& collision : report.collisions) {
    Json registrations = Json::array();
    for (const Registration& registration : collision.registrations)
      registrations.push_back(ToJson(registration));
    collisions.push_back({{"exitCode", static_cast<int>(collision.code)},
                          {"message", collision.text},
                          {"registrations", registrations}});
  }
  // The empty array marks the place of the modules. What stands before it does not depend on the
  // report, which is what lets JsonBeginning work without one.
  return JsonText(
      {{"document", "inspection"},
       {"format", kJsonFormat},
       {"modules", Json::array()},
       {"developmentStage", {{"on", report.developmentStage}, {"source", "environment"}}},
       {"warnings", report.warnings},
       {"faults", ToJson(report.faults)},
       {"collisions", collisions},
       {"summary", ToJson(report.summary)}});
}

}  // namespace

ModuleSection JsonSection(const ModuleReport& module) {
  // As the document's modules array holds it, laid out as JsonText lays
  // out a document: two levels in, its first line too.
  ModuleSection section;
  // The writer leaves the first line's indent to its caller: two levels of two blanks make these
  // four. The members then stand at six, since NewLine multiplies 2 by the level 2 plus a depth of
  // 1. The section has no comma or line break around it; joining sections is left to whoever puts
  // them together.
  section.before = "    ";
  JsonWriter out(section.before, 2, 2);
  WriteJson(out, module);
  return section;
}

std::string JsonBeginning() {
  // An empty report will do, as only the text up to the modules is kept; the beginning can thus go
  // out before any module has been inspected.
  const std::string empty = DocumentWithoutModules(InspectionReport());
  // kNoModules is 13 characters, and sizeof counts its final null too: 14 - 3 = 11 keeps the key,
  // the colon and the blank, after which the bracket is opened again.
  return empty.substr(0, empty.find(kNoModules) + sizeof kNoModules - 3) + "[";
}

std::string JsonEnd(const InspectionReport& report, bool anyModule) {
  // Built only now, when the faults, collisions and summary of the run are known; its part before
  // the modules is thrown away.
  const std::string document = DocumentWithoutModules(report);
  // After at least one module the closing bracket goes on a line of its own, two blanks in; with
  // none it follows the opening one directly, giving the "[]" of an empty array. sizeof less 1 is
  // 13, which skips the marker whole.
  return (anyModule ? "\n  ]" : "]") +
         document.substr(document.find(kNoModules) + sizeof kNoModules - 1);
}

std::string RenderJson(const ModuleList& list) {
  Json modules = Json::array();
  for (const ListedModule& module : list.modules)
    modules.push_back({{"name", module.name}, {"file", module.file}});
  // The count of modules comes from the list itself, so it agrees with the array above; the other
  // counts are taken over as the list gives them.
  return JsonText({{"document", "module-list"},
                   {"format", kJsonFormat},
                   {"searchPath", list.searchPath},
                   {"modules", modules},
                   {"warnings", list.warnings},
                   {"summary",
                    {{"modules", list.modules.size()},
                     {"skipped", list.skipped},
                     {"unreadable", list.unreadable},
                     {"foldersNotRead", list.foldersNotRead}}}});
}

std::string RenderJson(const FindReport& found) {
  // A search without a match gives an empty array, not null, so a reader can go through it without
  // a special case.
  Json registrations = Json::array();
  for (const Registration& registration : found.registrations)
    registrations.push_back(ToJson(registration));
  return JsonText({{"document", "find"},
                   {"format", kJsonFormat},
                   {"query", found.query},
                   {"registrations", registrations},
                   {"faults", ToJson(found.faults)},
                   {"summary", ToJson(found.summary)}});
}
