/*
 * Judges finished reports without loading anything: each check walks the tables or scenes of a
 * report and gathers one text for each finding, in report order, so an empty list means that
 * nothing was found. What the libraries loaded with a module bound is collected first, since it
 * excuses some of the module's own bindings. Names that a lookup misses are gathered apart from
 * the soundness problems, and JoinProblems turns a list into one line.
 */
#include "Soundness.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The identifiers that the libraries loaded with `module` bound.
std::set<std::string> CompanionIdentifiers(const ModuleReport& module) {
  std::set<std::string> identifiers;
  for (const CompanionTables& companion : module.loadedWith)
    for (const RegistrationTable& table : companion.tables)
      for (const TableEntry& entry : table.entries)
        for (const InterfaceBinding& binding : entry.bindings)
          identifiers.insert(binding.identifier);
  return identifiers;
}

}  // namespace

std::vector<std::string> SoundnessProblems(const ModuleReport& module) {
  // Needed before the walk: a binding that the dictionary does not hold is a problem only if its
  // identifier is not in this set.
  const std::set<std::string> boundBefore = CompanionIdentifiers(module);
  std::vector<std::string> problems;
  if (module.tables.empty()) problems.emplace_back("it builds no module object");
  for (std::size_t at = 0; at < module.tables.size(); ++at) {
    // The table is named only when there are several, counted from 1: the second of two gives
    // "entry 0 of table 2" for its entry of index 0.
    const std::string table =
        module.tables.size() == 1 ? std::string() : " of table " + std::to_string(at + 1);
    for (const TableEntry& entry : module.tables[at].entries) {
      const std::string name = "entry " + std::to_string(entry.index) + table;
      if (!entry.returnsModule)
        problems.push_back(name + " returns an object other than its module's");
      if (entry.bindings.empty()) problems.push_back(name + " binds nothing");
      // The identifier alone decides the excuse; which metaclass the library bound to it is not
      // looked at.
      for (const InterfaceBinding& binding : entry.bindings)
        if (!binding.dictionaryBinds && !boundBefore.count(binding.identifier))
          problems.push_back(name + " binds " + binding.identifier + " to " +
                             binding.name.value_or("no metaclass") +
                             ", but the dictionary does not hold that binding");
    }
  }
  return problems;
}

std::vector<std::string> NamesNotInDictionary(const ModuleReport& module) {
  // A name bound under two identifiers has two metaclasses, of which a
  // lookup finds one: that is the collision rule's (NameConflict).
  std::map<std::string, std::set<std::string>> identifiersOfName;
  // This pass must finish before the next one starts, as a name's second identifier may stand in a
  // later table.
  for (const RegistrationTable& table : module.tables)
    for (const TableEntry& entry : table.entries)
      for (const InterfaceBinding& binding : entry.bindings)
        if (binding.name) identifiersOfName[*binding.name].insert(binding.identifier);
  std::vector<std::string> names;
  // A name bound twice under the same identifier still counts one identifier, so it is listed if
  // the lookup misses it, but once only.
  for (const RegistrationTable& table : module.tables)
    for (const TableEntry& entry : table.entries)
      for (const InterfaceBinding& binding : entry.bindings)
        if (binding.name && !binding.dictionaryFindsName &&
            identifiersOfName[*binding.name].size() == 1 &&
            std::find(names.begin(), names.end(), *binding.name) == names.end())
          names.push_back(*binding.name);
  return names;
}

std::vector<std::string> SoundnessProblems(const DemoReport& report) {
  std::vector<std::string> problems;
  // A call with no entry in its unbalanced list adds nothing; one that changed two components
  // gives two texts.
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
