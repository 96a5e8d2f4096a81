#include "Soundness.h"

std::vector<std::string> SoundnessProblems(const ModuleReport& module) {
  std::vector<std::string> problems;
  if (module.tables.empty()) problems.emplace_back("it builds no module object");
  for (std::size_t at = 0; at < module.tables.size(); ++at) {
    const std::string table =
        module.tables.size() == 1 ? std::string() : " of table " + std::to_string(at + 1);
    for (const TableEntry& entry : module.tables[at].entries) {
      const std::string name = "entry " + std::to_string(entry.index) + table;
      if (!entry.returnsModule)
        problems.push_back(name + " returns an object other than its module's");
      if (entry.bindings.empty()) problems.push_back(name + " binds nothing");
      for (const InterfaceBinding& binding : entry.bindings)
        if (!binding.dictionaryBinds)
          problems.push_back(name + " binds " + binding.identifier + " to " +
                             binding.name.value_or("no metaclass") +
                             ", but the dictionary does not hold that binding");
    }
  }
  return problems;
}

std::vector<std::string> SoundnessProblems(const DemoReport& report) {
  std::vector<std::string> problems;
  for (const DemoScene& scene : report.scenes)
    for (const DemoCall& call : scene.calls)
      for (const ReferenceChange& change : call.unbalanced)
        problems.push_back(scene.name + ": " + CallText(call) + " changed the references of " +
                           change.component + " from " + std::to_string(change.before) + " to " +
                           std::to_string(change.after));
  return problems;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += (text.empty() ? "" : "; ") + problem;
  return text;
}
