#include "ReportJson.h"

#include "ReportOutput.h"
#include "ReportSections.h"
#include "Soundness.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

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
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return static_cast<T>(number);
  } else if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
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
  if (value.is_null()) return std::nullopt;
  if constexpr (std::is_integral_v<T>)
    return Integer<T>(value);
  else
    return value.get<T>();
}

// A count of the reader's own: a negative or fractional number is none.
std::uint64_t Unsigned(const Json& value) {
  if (!value.is_number_unsigned()) throw std::runtime_error("a count that is not one");
  return value.get<std::uint64_t>();
}

Json ToJson(const InterfaceBinding& binding) {
  return {{"interface", OrNull(binding.name)},
          {"identifier", binding.identifier},
          {"framework", OrNull(binding.framework)},
          {"parent", OrNull(binding.parent)},
          {"kind", OrNull(binding.kind)},
          {"kindName", binding.kind ? Json(KindName(*binding.kind)) : Json(nullptr)},
          {"dictionaryBinds", binding.dictionaryBinds},
          {"dictionaryFindsName", binding.dictionaryFindsName}};
}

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

Json ToJson(const RegistrationTable& table) {
  Json entries = Json::array();
  for (const TableEntry& entry : table.entries) {
    Json bindings = Json::array();
    for (const InterfaceBinding& binding : entry.bindings) bindings.push_back(ToJson(binding));
    entries.push_back(
        {{"index", entry.index}, {"returnsModule", entry.returnsModule}, {"bindings", bindings}});
  }
  return {{"size", table.size}, {"entries", entries}};
}

RegistrationTable TableFrom(const Json& json) {
  RegistrationTable table;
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
  Json changed = Json::array();
  for (const ReferenceChange& change : call.unbalanced)
    changed.push_back(
        {{"component", change.component}, {"before", change.before}, {"after", change.after}});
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
  if (const Json& result = json.at("result"); !result.is_null())
    call.result =
        static_cast<HRESULT>(std::stoul(result.at("code").get<std::string>(), nullptr, 16));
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

Json ToJson(const std::optional<BaselineComparison>& comparison) {
  if (!comparison) return nullptr;
  Json changes = Json::array();
  for (const BaselineChange& change : comparison->changes)
    changes.push_back({{"change", ChangeName(change.kind)},
                       {"interface", change.interfaceName},
                       {"detail", change.detail}});
  return {{"baseline", comparison->baseline},
          {"compatible", comparison->Compatible()},
          {"changes", changes}};
}

Json ToJson(const Registration& registration) {
  return {{"interface", registration.interfaceName},
          {"identifier", registration.identifier},
          {"module", registration.module},
          {"file", registration.file}};
}

Json ToJson(const std::vector<RunFault>& faults) {
  Json list = Json::array();
  for (const RunFault& fault : faults)
    list.push_back({{"exitCode", static_cast<int>(fault.code)},
                    {"module", fault.module.empty() ? Json(nullptr) : Json(fault.module)},
                    {"message", fault.message}});
  return list;
}

Json ToJson(const CodeCounts& counts) {
  Json list = Json::array();
  for (const auto& [code, count] : counts)
    list.push_back({{"exitCode", static_cast<int>(code)}, {"count", count}});
  return list;
}

Json ToJson(const std::optional<RunSummary>& summary) {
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

const char* MemoryScopeName(MemoryScope scope) {
  switch (scope) {
    case MemoryScope::Processes:
      return "processes";
  }
  return "";
}

Json ToJson(const std::optional<SandboxLevel>& sandbox) {
  if (!sandbox) return nullptr;
  Json protections = Json::object();
  for (const ProtectionFacts& facts : kProtections)
    protections[facts.key] = sandbox->Has(facts.protection);
  return {{"landlockAbi", sandbox->landlockAbi},
          {"complete", sandbox->Complete()},
          {"memory", MemoryScopeName(sandbox->memory)},
          {"protections", protections}};
}

// Every protection of the list, each once, and a completeness that agrees.
SandboxLevel SandboxFrom(const Json& json) {
  SandboxLevel sandbox;
  sandbox.landlockAbi = Integer<int>(json.at("landlockAbi"));
  if (json.at("memory").get<std::string>() != MemoryScopeName(MemoryScope::Processes))
    throw std::runtime_error("a memory scope that the tool has not");
  const Json& protections = json.at("protections");
  if (!protections.is_object() || protections.size() != kProtectionCount)
    throw std::runtime_error("protections other than the sandbox's");
  for (const ProtectionFacts& facts : kProtections)
    sandbox.applied[static_cast<std::size_t>(facts.protection)] =
        protections.at(facts.key).get<bool>();
  if (json.at("complete").get<bool>() != sandbox.Complete())
    throw std::runtime_error("a sandbox whose completeness says otherwise");
  return sandbox;
}

Json Soundness(const std::vector<std::string>& problems) {
  return {{"sound", problems.empty()}, {"problems", problems}};
}

}  // namespace

void to_json(Json& json, const ModuleReport& module) {
  Json tables = Json::array();
  for (const RegistrationTable& table : module.tables) tables.push_back(ToJson(table));
  Json loadedWith = Json::array();
  for (const CompanionTables& companion : module.loadedWith) {
    Json companionTables = Json::array();
    for (const RegistrationTable& table : companion.tables)
      companionTables.push_back(ToJson(table));
    loadedWith.push_back({{"file", companion.file}, {"tables", companionTables}});
  }
  Json switches = Json::object();
  for (const SwitchAnswer& answer : module.switches) switches[answer.query] = OrNull(answer.answer);
  const bool inspected = !module.failure;
  json = {
      {"name", module.name},
      {"file", module.file.empty() ? Json(nullptr) : Json(module.file)},
      {"failure", inspected ? Json(nullptr)
                            : Json{{"exitCode", static_cast<int>(module.failure->code)},
                                   {"message", module.failure->message}}},
      {"output", ToJson(module.output)},
      {"marker", inspected ? Json{{"symbol", module.markerSymbol}, {"answer", module.markerAnswer}}
                           : Json(nullptr)},
      {"tables", tables},
      {"loadedWith", loadedWith},
      {"switches", switches},
      {"load", module.load ? Json{{"microseconds", module.load->microseconds},
                                  {"residentBytes", module.load->residentBytes}}
                           : Json(nullptr)},
      {"libraries", module.libraries},
      {"cached", module.cached},
      {"soundness", inspected ? Soundness(SoundnessProblems(module)) : Json(nullptr)},
      {"comparison", ToJson(module.comparison)},
      {"sandbox", ToJson(module.sandbox)}};
}

void from_json(const Json& json, ModuleReport& module) {
  module = ModuleReport();
  module.name = json.at("name").get<std::string>();
  module.file = Optional<std::string>(json.at("file")).value_or("");
  if (const Json& failure = json.at("failure"); !failure.is_null())
    module.failure = ModuleFailure{ExitCodeFrom(failure.at("exitCode")),
                                   failure.at("message").get<std::string>()};
  module.output = OutputFrom(json.at("output"));
  if (const Json& marker = json.at("marker"); !marker.is_null()) {
    module.markerSymbol = marker.at("symbol").get<std::string>();
    module.markerAnswer = Integer<int>(marker.at("answer"));
  }
  for (const Json& table : json.at("tables")) module.tables.push_back(TableFrom(table));
  if (const auto loadedWith = json.find("loadedWith"); loadedWith != json.end())
    for (const Json& companion : *loadedWith) {
      CompanionTables read{companion.at("file").get<std::string>(), {}};
      for (const Json& table : companion.at("tables")) read.tables.push_back(TableFrom(table));
      module.loadedWith.push_back(std::move(read));
    }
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

int JsonNestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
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
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonText(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RenderJson(const DemoReport& report) {
  Json document = {{"document", "demo"}, {"format", kJsonFormat}};
  document.update(Json(report));
  return JsonText(document);
}

namespace {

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
  // As the document's modules array holds it: each line four blanks in (a
  // line break is always the writer's: JSON escapes one in a string).
  // Written as JsonText writes a document.
  const std::string object = Json(module).dump(2, ' ', false, Json::error_handler_t::replace);
  ModuleSection section;
  section.before.reserve(object.size() + object.size() / 8);
  section.before += "    ";
  for (const char c : object) {
    section.before += c;
    if (c == '\n') section.before += "    ";
  }
  return section;
}

std::string JsonBeginning() {
  const std::string empty = DocumentWithoutModules(InspectionReport());
  return empty.substr(0, empty.find(kNoModules) + sizeof kNoModules - 3) + "[";
}

std::string JsonEnd(const InspectionReport& report, bool anyModule) {
  const std::string document = DocumentWithoutModules(report);
  return (anyModule ? "\n  ]" : "]") +
         document.substr(document.find(kNoModules) + sizeof kNoModules - 1);
}

std::string RenderJson(const ModuleList& list) {
  Json modules = Json::array();
  for (const ListedModule& module : list.modules)
    modules.push_back({{"name", module.name}, {"file", module.file}});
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
