#include "RegistrationIndex.h"

#include "FileName.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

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

}  // namespace

// An identifier as the reports write it: upper case, without braces.
std::string IdentifierForm(std::string text) {
  // 38 characters are the 36 of the identifier and two braces. Other text, an interface name for
  // instance, is only upper-cased.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  // std::toupper is undefined for negative values other than EOF, which a plain char can hold,
  // hence the cast to unsigned char.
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

namespace {

// The registrations of the run for the rules across modules: each text a
// number of its own, so that thousands of modules are grouped by numbers,
// and a Registration made only for the few that a fault names.
class Interned {
public:
  // One registration, as AllRegistrations takes it, each text a number.
  struct Entry {
    std::uint32_t module, name, identifier, loadedWith;
    const std::string* file;
  };

  explicit Interned(const std::vector<ModuleReport>& modules) {
    empty_ = Number("");
    std::unordered_map<Key, std::size_t, KeyHash> seen;
    for (const ModuleReport& module : modules) {
      if (module.failure) continue;
      const std::uint32_t own = Number(module.name);
      for (const CompanionTables& companion : module.loadedWith)
        Add(companion.tables, Number(Owned(ModuleNameOfFile(companion.file))), &companion.file, own,
            seen);
      Add(module.tables, own, &module.file, empty_, seen);
    }
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::uint32_t Empty() const { return empty_; }
  const std::string_view& Text(std::uint32_t number) const { return texts_[number]; }
  Registration Made(const Entry& entry) const {
    return {std::string(Text(entry.module)), *entry.file, std::string(Text(entry.name)),
            std::string(Text(entry.identifier)), std::string(Text(entry.loadedWith))};
  }

private:
  struct Key {
    std::uint32_t module, name, identifier;
    bool operator==(const Key& other) const {
      return module == other.module && name == other.name && identifier == other.identifier;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::uint64_t>()((std::uint64_t{key.module} << 32 | key.name) * 31 +
                                        key.identifier);
    }
  };

  std::uint32_t Number(std::string_view text) {
    const auto [at, added] = numbers_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(text);
    return at->second;
  }
  // A text made here, kept as long as its number is used.
  std::string_view Owned(std::string text) { return made_.emplace_back(std::move(text)); }

  // As AddRegistrations: each interface once per module; one met again as
  // a library loaded with another module says so.
  void Add(const std::vector<RegistrationTable>& tables, std::uint32_t module,
           const std::string* file, std::uint32_t loadedWith,
           std::unordered_map<Key, std::size_t, KeyHash>& seen) {
    for (const RegistrationTable& table : tables)
      for (const TableEntry& entry : table.entries)
        for (const InterfaceBinding& binding : entry.bindings) {
          const std::uint32_t name = binding.name ? Number(*binding.name) : empty_;
          const std::uint32_t identifier = Number(binding.identifier);
          const auto [at, added] = seen.try_emplace(Key{module, name, identifier}, entries_.size());
          if (added)
            entries_.push_back({module, name, identifier, loadedWith, file});
          else if (entries_[at->second].loadedWith == empty_)
            entries_[at->second].loadedWith = loadedWith;
        }
  }

  std::unordered_map<std::string_view, std::uint32_t> numbers_;
  std::vector<std::string_view> texts_;
  std::deque<std::string> made_;
  std::vector<Entry> entries_;
  std::uint32_t empty_ = 0;
};

// The entries of each value of `key` that have more than one `other`
// across `minimumModules` modules or more, in the order of `key`'s text,
// each fault a line as AddConflicts makes it.
template <class Key, class Other, class KeyText, class Shown, class Consequence>
void AddInternedConflicts(const Interned& interned, const Key& key, const Other& other,
                          const KeyText& keyText, const Shown& shown,
                          const Consequence& consequence, std::size_t minimumModules, ExitCode code,
                          const std::string& what, std::vector<RegistrationConflict>& conflicts) {
  const std::vector<Interned::Entry>& entries = interned.Entries();
  // By key, then in the run's order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
  order.reserve(entries.size());
  for (std::uint32_t at = 0; at < entries.size(); ++at)
    if (entries[at].name != interned.Empty()) order.emplace_back(key(entries[at]), at);
  std::sort(order.begin(), order.end());
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> faults;
  std::vector<std::uint32_t> others, modules;
  for (std::size_t first = 0, last = 0; first < order.size(); first = last) {
    while (last < order.size() && order[last].first == order[first].first) ++last;
    if (last - first < 2) continue;
    others.clear();
    modules.clear();
    for (std::size_t at = first; at < last; ++at) {
      others.push_back(other(entries[order[at].second]));
      modules.push_back(entries[order[at].second].module);
    }
    for (std::vector<std::uint32_t>* numbers : {&others, &modules}) {
      std::sort(numbers->begin(), numbers->end());
      numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
    }
    if (others.size() < 2 || modules.size() < minimumModules) continue;
    std::vector<std::uint32_t> members;
    for (std::size_t at = first; at < last; ++at) members.push_back(order[at].second);
    faults.emplace_back(keyText(entries[order[first].second]), std::move(members));
  }
  std::sort(faults.begin(), faults.end());
  for (const auto& [value, members] : faults) {
    std::vector<Registration> made;
    made.reserve(members.size());
    for (const std::uint32_t at : members) made.push_back(interned.Made(entries[at]));
    std::vector<const Registration*> registrations;
    registrations.reserve(made.size());
    for (const Registration& registration : made) registrations.push_back(&registration);
    RegistrationConflict conflict{code, value, {}};
    conflict.text.append(" is registered ").append(what).append(":");
    for (std::size_t at = 0; at < registrations.size(); ++at) {
      conflict.text += at ? ", " : " ";
      conflict.text += shown(*registrations[at]);
    }
    conflict.text += consequence(registrations);
    conflict.registrations = std::move(made);
    conflicts.push_back(std::move(conflict));
  }
}

}  // namespace

std::vector<RegistrationConflict> RegistrationConflicts(const std::vector<ModuleReport>& modules) {
  using Registrations = std::vector<const Registration*>;
  using Entry = Interned::Entry;
  const Interned interned(modules);
  const auto text = [&](std::uint32_t number) { return std::string(interned.Text(number)); };
  const auto name = [](const Entry& e) { return std::uint64_t{e.name}; };
  const auto identifier = [](const Entry& e) { return std::uint64_t{e.identifier}; };
  const auto interface = [](const Entry& e) { return std::uint64_t{e.name} << 32 | e.identifier; };
  const auto module = [](const Entry& e) { return e.module; };
  const auto nameOf = [](const Entry& e) { return e.name; };
  const auto identifierOf = [](const Entry& e) { return e.identifier; };
  const auto nameText = [&](const Entry& e) { return text(e.name); };
  const auto identifierText = [&](const Entry& e) { return text(e.identifier); };
  const auto interfaceText = [&](const Entry& e) {
    return text(e.name) + " " + text(e.identifier);
  };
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
  AddInternedConflicts(interned, identifier, nameOf, identifierText, nameIn, firstHolds, 2,
                       ExitCode::IdentifierConflict, "for more than one interface", conflicts);
  AddInternedConflicts(interned, name, identifierOf, nameText, identifierIn, lastFound, 1,
                       ExitCode::NameConflict, "under more than one identifier", conflicts);
  AddInternedConflicts(interned, interface, module, interfaceText, ModuleOf, firstHolds, 2,
                       ExitCode::RegisteredTwice, "by more than one module", conflicts);
  for (RegistrationConflict& conflict : conflicts)
    conflict.text = (conflict.code == ExitCode::IdentifierConflict ? "identifier " : "interface ") +
                    conflict.text;
  return conflicts;
}
