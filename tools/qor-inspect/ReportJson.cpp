#include "JsonWriter.h"
#include "ReportOutput.h"

namespace {

constexpr int kFormat = 1;

void WriteBinding(JsonWriter& json, const InterfaceBinding& binding) {
  json.BeginObject();
  json.Key("interface").OptionalString(binding.name);
  json.Key("identifier").String(binding.identifier);
  json.Key("framework").OptionalString(binding.framework);
  json.Key("parent").OptionalString(binding.parent);
  json.Key("kind").OptionalNumber(binding.kind);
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
  json.Key("switches").BeginObject();
  for (const SwitchAnswer& answer : module.switches)
    json.Key(answer.query).OptionalNumber(answer.answer);
  json.EndObject();
  json.EndObject();
}

}  // namespace

std::string RenderJson(const InspectionReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Key("format").Number(kFormat);
  json.Key("modules").BeginArray();
  for (const ModuleReport& module : report.modules) WriteModule(json, module);
  json.EndArray();
  json.Key("developmentStage").BeginObject();
  json.Key("on").Bool(report.developmentStage);
  json.Key("source").String("environment");
  json.EndObject();
  json.EndObject();
  return json.Text();
}
