#include "RegistrationIndex.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// Every module's interfaces, each once per module, in module and table order.
std::vector<Registration> AllRegistrations(const std::vector<ModuleReport>& modules) {
  std::vector<Registration> all;
  for (const ModuleReport& module : modules) {
    if (module.failure) continue;
    std::set<std::pair<std::string, std::string>> seen;
    for (const RegistrationTable& table : module.tables)
      for (const TableEntry& entry : table.entries)
        for (const InterfaceBinding& binding : entry.bindings) {
          const std::string name = binding.name.value_or("");
          if (seen.insert({name, binding.identifier}).second)
            all.push_back({module.name, module.file, name, binding.identifier});
        }
  }
  return all;
}

// An identifier as the reports write it: upper case, without braces.
std::string IdentifierForm(std::string text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The registrations of each value of `key` that has more than one `other`
// across `minimumModules` modules or more, each fault a line: the value,
// `what` it is registered as, each registration as `shown`, and what
// follows from it, given the first registration.
template <class Key, class Other, class Shown, class Consequence>
void AddConflicts(const std::vector<Registration>& all, const Key& key, const Other& other,
                  const Shown& shown, const Consequence& consequence, std::size_t minimumModules,
                  ExitCode code, const std::string& what,
                  std::vector<RegistrationConflict>& conflicts) {
  std::map<std::string, std::vector<const Registration*>> byKey;
  for (const Registration& registration : all)
    if (!registration.interfaceName.empty()) byKey[key(registration)].push_back(&registration);
  for (const auto& [value, registrations] : byKey) {
    std::set<std::string> others, modules;
    for (const Registration* registration : registrations) {
      others.insert(other(*registration));
      modules.insert(registration->module);
    }
    if (others.size() < 2 || modules.size() < minimumModules) continue;
    RegistrationConflict conflict{code, value, {}};
    conflict.text.append(" is registered ").append(what).append(":");
    for (std::size_t at = 0; at < registrations.size(); ++at) {
      conflict.text += at ? ", " : " ";
      conflict.text += shown(*registrations[at]);
      conflict.registrations.push_back(*registrations[at]);
    }
    conflict.text += consequence(*registrations.front());
    conflicts.push_back(std::move(conflict));
  }
}

}  // namespace

std::vector<Registration> FindRegistrations(const std::vector<ModuleReport>& modules,
                                            const std::string& query) {
  const std::string identifier = IdentifierForm(query);
  std::vector<Registration> found;
  for (Registration& registration : AllRegistrations(modules))
    if (registration.interfaceName == query || registration.identifier == identifier)
      found.push_back(std::move(registration));
  return found;
}

std::vector<RegistrationConflict> RegistrationConflicts(const std::vector<ModuleReport>& modules) {
  const std::vector<Registration> all = AllRegistrations(modules);
  const auto name = [](const Registration& r) { return r.interfaceName; };
  const auto identifier = [](const Registration& r) { return r.identifier; };
  const auto interface = [](const Registration& r) { return r.interfaceName + " " + r.identifier; };
  const auto module = [](const Registration& r) { return r.module; };
  const auto nameIn = [](const Registration& r) { return r.interfaceName + " in " + r.module; };
  const auto identifierIn = [](const Registration& r) { return r.identifier + " in " + r.module; };
  // The dictionary keeps the first binding of an identifier, and enters a
  // name anew each time: what a lookup finds depends on the load order.
  const auto firstHolds = [](const Registration& first) {
    return "; loaded together, the module loaded first holds the binding: " + first.module +
           " in this run's order";
  };
  const auto lastFound = [](const Registration&) {
    return std::string("; a lookup of the name finds the metaclass entered last");
  };
  std::vector<RegistrationConflict> conflicts;
  // One identifier for two interfaces within one module is a soundness
  // fault already: the dictionary keeps one binding of an identifier.
  AddConflicts(all, identifier, name, nameIn, firstHolds, 2, ExitCode::IdentifierConflict,
               "for more than one interface", conflicts);
  AddConflicts(all, name, identifier, identifierIn, lastFound, 1, ExitCode::NameConflict,
               "under more than one identifier", conflicts);
  AddConflicts(all, interface, module, module, firstHolds, 2, ExitCode::RegisteredTwice,
               "by more than one module", conflicts);
  for (RegistrationConflict& conflict : conflicts)
    conflict.text = (conflict.code == ExitCode::IdentifierConflict ? "identifier " : "interface ") +
                    conflict.text;
  return conflicts;
}
