#include "RegistrationIndex.h"

#include "FileName.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

namespace {

// Where each registration of `all` is, by module, interface and identifier.
using Seen = std::map<std::tuple<std::string, std::string, std::string>, std::size_t>;

// The interfaces that `tables` register, each once, as `module`'s. One met
// again as a library loaded with another module says so: it was
// registered before that module.
void AddRegistrations(const std::vector<RegistrationTable>& tables, const Registration& module,
                      Seen& seen, std::vector<Registration>& all) {
  for (const RegistrationTable& table : tables)
    for (const TableEntry& entry : table.entries)
      for (const InterfaceBinding& binding : entry.bindings) {
        Registration registration = module;
        registration.interfaceName = binding.name.value_or("");
        registration.identifier = binding.identifier;
        const auto [at, added] =
            seen.emplace(std::make_tuple(registration.module, registration.interfaceName,
                                         registration.identifier),
                         all.size());
        if (added)
          all.push_back(std::move(registration));
        else if (all[at->second].loadedWith.empty())
          all[at->second].loadedWith = registration.loadedWith;
      }
}

// Every module's interfaces, each once per module, in module and table
// order; with `companions`, each preceded by those of the libraries loaded
// with it, as they were registered before it (a module that is also one of
// the run's own is taken once).
std::vector<Registration> AllRegistrations(const std::vector<ModuleReport>& modules,
                                           bool companions) {
  std::vector<Registration> all;
  Seen seen;
  for (const ModuleReport& module : modules) {
    if (module.failure) continue;
    if (companions)
      for (const CompanionTables& companion : module.loadedWith)
        AddRegistrations(companion.tables,
                         {ModuleNameOfFile(companion.file), companion.file, "", "", module.name},
                         seen, all);
    AddRegistrations(module.tables, {module.name, module.file, "", "", ""}, seen, all);
  }
  return all;
}

// A registration's module, and the one that loaded it with it.
std::string ModuleOf(const Registration& registration) {
  return registration.module +
         (registration.loadedWith.empty() ? "" : " (loaded with " + registration.loadedWith + ")");
}

// The registrations of each value of `key` that has more than one `other`
// across `minimumModules` modules or more, each fault a line: the value,
// `what` it is registered as, each registration as `shown`, and what
// follows from them.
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
    conflict.text += consequence(registrations);
    conflicts.push_back(std::move(conflict));
  }
}

}  // namespace

std::string IdentifierForm(std::string text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<Registration> FindRegistrations(const std::vector<ModuleReport>& modules,
                                            const std::string& query) {
  const std::string identifier = IdentifierForm(query);
  std::vector<Registration> found;
  for (Registration& registration : AllRegistrations(modules, false))
    if (registration.interfaceName == query || registration.identifier == identifier)
      found.push_back(std::move(registration));
  return found;
}

std::vector<RegistrationConflict> RegistrationConflicts(const std::vector<ModuleReport>& modules) {
  using Registrations = std::vector<const Registration*>;
  const std::vector<Registration> all = AllRegistrations(modules, true);
  const auto name = [](const Registration& r) { return r.interfaceName; };
  const auto identifier = [](const Registration& r) { return r.identifier; };
  const auto interface = [](const Registration& r) { return r.interfaceName + " " + r.identifier; };
  const auto module = [](const Registration& r) { return r.module; };
  const auto nameIn = [](const Registration& r) { return r.interfaceName + " in " + ModuleOf(r); };
  const auto identifierIn = [](const Registration& r) {
    return r.identifier + " in " + ModuleOf(r);
  };
  // The dictionary keeps the first binding of an identifier, and enters a
  // name anew each time: what a lookup finds depends on the load order. A
  // library loaded with a module was registered before it: it holds the
  // binding, and the module that registers it again is at fault.
  const auto firstHolds = [](const Registrations& registrations) {
    for (const Registration* registration : registrations)
      if (!registration->loadedWith.empty())
        return "; " + registration->module + ", which " + registration->loadedWith +
               " loads, holds the binding: " + registration->loadedWith + " is at fault";
    return "; loaded together, the module loaded first holds the binding: " +
           registrations.front()->module + " in this run's order";
  };
  const auto lastFound = [](const Registrations&) {
    return std::string("; a lookup of the name finds the metaclass entered last");
  };
  std::vector<RegistrationConflict> conflicts;
  // One identifier for two interfaces within one module is a soundness
  // fault already: the dictionary keeps one binding of an identifier.
  AddConflicts(all, identifier, name, nameIn, firstHolds, 2, ExitCode::IdentifierConflict,
               "for more than one interface", conflicts);
  AddConflicts(all, name, identifier, identifierIn, lastFound, 1, ExitCode::NameConflict,
               "under more than one identifier", conflicts);
  AddConflicts(all, interface, module, ModuleOf, firstHolds, 2, ExitCode::RegisteredTwice,
               "by more than one module", conflicts);
  for (RegistrationConflict& conflict : conflicts)
    conflict.text = (conflict.code == ExitCode::IdentifierConflict ? "identifier " : "interface ") +
                    conflict.text;
  return conflicts;
}
