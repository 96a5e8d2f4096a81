/*
 * Renders the two kinds of report, the inspection of modules and the demo of layout services, as
 * JSON documents. The helpers share one writer passed by reference; each writes a single object
 * where the caller has just written a key or stands in an array, and leaves its own brackets
 * balanced. Keys stay present when their value is missing, with null in its place, so that a
 * reader meets the same shape throughout.
 */
#include "JsonWriter.h"
#include "ReportOutput.h"

namespace {

// Both documents carry this number as their first key.
constexpr int kFormat = 1;

void WriteBinding(JsonWriter& json, const InterfaceBinding& binding) {
  json.BeginObject();
  json.Key("interface").OptionalString(binding.name);
  json.Key("identifier").String(binding.identifier);
  json.Key("framework").OptionalString(binding.framework);
  json.Key("parent").OptionalString(binding.parent);
  json.Key("kind").OptionalNumber(binding.kind);
  // The key is written before the branch, so both arms must write exactly one value; without one,
  // the pending key would swallow the separator of whatever came next.
  json.Key("kindName");
  if (binding.kind)
    json.String(KindName(*binding.kind));
  else
    json.Null();
  json.Key("dictionaryBinds").Bool(binding.dictionaryBinds);
  json.EndObject();
}

void WriteTable(JsonWriter& json, const RegistrationTable& table) {
  json.BeginObject();
  json.Key("size").Number(table.size);
  json.Key("entries").BeginArray();
  for (const TableEntry& entry : table.entries) {
    json.BeginObject();
    json.Key("index").Number(entry.index);
    json.Key("returnsModule").Bool(entry.returnsModule);
    json.Key("bindings").BeginArray();
    for (const InterfaceBinding& binding : entry.bindings) WriteBinding(json, binding);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteModule(JsonWriter& json, const ModuleReport& module) {
  json.BeginObject();
  json.Key("name").String(module.name);
  json.Key("file").String(module.file);
  json.Key("marker").BeginObject();
  json.Key("symbol").String(module.markerSymbol);
  json.Key("answer").Number(module.markerAnswer);
  json.EndObject();
  json.Key("tables").BeginArray();
  for (const RegistrationTable& table : module.tables) WriteTable(json, table);
  json.EndArray();
  // The queries themselves serve as keys here, in report order, and a query without an answer
  // shows null. The writer does not look for duplicates, so a repeated query would repeat its key.
  json.Key("switches").BeginObject();
  for (const SwitchAnswer& answer : module.switches)
    json.Key(answer.query).OptionalNumber(answer.answer);
  json.EndObject();
  json.EndObject();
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
  // Reached just for a value outside the enumerators; without a default label in the switch, a
  // compiler can warn when a new state is left out.
  return "";
}

void WriteCall(JsonWriter& json, const DemoCall& call) {
  json.BeginObject();
  json.Key("call").String(CallText(call));
  json.Key("service").String(call.service);
  json.Key("argument").String(call.argument);
  json.Key("outArgument").OptionalString(call.outArgument);
  // Null when the call raised, in which case "exception" below holds the type and text instead.
  json.Key("result");
  if (call.result) {
    json.BeginObject();
    json.Key("name").String(ResultName(*call.result));
    json.Key("code").String(ResultCode(*call.result));
    json.EndObject();
  } else {
    json.Null();
  }
  // Null here means that no out-parameter was passed, which differs from an object whose state is
  // "null", where one was passed and held a null pointer afterwards.
  json.Key("out");
  if (call.out) {
    json.BeginObject();
    json.Key("state").String(OutStateName(call.out->state));
    // The container's name is written for the Container state alone; for the other two the key
    // holds null rather than an empty string.
    json.Key("container")
        .OptionalString(call.out->state == DemoOut::State::Container
                            ? std::optional<std::string>(call.out->container)
                            : std::nullopt);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("exception");
  if (call.raised) {
    json.BeginObject();
    json.Key("type").String(call.raised->type);
    json.Key("what").String(call.raised->what);
    json.EndObject();
  } else {
    json.Null();
  }
  json.Key("report").BeginArray();
  for (const std::string& line : call.report) json.String(line);
  json.EndArray();
  json.Key("references").BeginObject();
  // Derived from the same list that is written below, so "balanced" is true exactly when "changed"
  // is an empty array.
  json.Key("balanced").Bool(call.unbalanced.empty());
  json.Key("changed").BeginArray();
  for (const ReferenceChange& change : call.unbalanced) {
    json.BeginObject();
    json.Key("component").String(change.component);
    json.Key("before").Number(static_cast<long long>(change.before));
    json.Key("after").Number(static_cast<long long>(change.after));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  json.EndObject();
}

}  // namespace

// The demo covers one module, so "module" is an object here, while the inspection document has an
// array named "modules". The report's output and checked fields do not appear in the JSON.
std::string RenderJson(const DemoReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Key("format").Number(kFormat);
  json.Key("module").BeginObject();
  json.Key("name").String(report.module);
  json.Key("file").String(report.file);
  json.EndObject();
  json.Key("scenes").BeginArray();
  for (const DemoScene& scene : report.scenes) {
    json.BeginObject();
    json.Key("name").String(scene.name);
    json.Key("description").String(scene.description);
    json.Key("calls").BeginArray();
    for (const DemoCall& call : scene.calls) WriteCall(json, call);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  // The text is taken after the outermost object is closed, which is what adds the final newline.
  return json.Text();
}

std::string RenderJson(const InspectionReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Key("format").Number(kFormat);
  json.Key("modules").BeginArray();
  for (const ModuleReport& module : report.modules) WriteModule(json, module);
  json.EndArray();
  json.Key("developmentStage").BeginObject();
  json.Key("on").Bool(report.developmentStage);
  // A fixed text, not read from the report.
  json.Key("source").String("environment");
  json.EndObject();
  json.EndObject();
  return json.Text();
}
