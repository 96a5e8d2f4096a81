/*
 * Lists how a module's registered interfaces differ from those of the same-named module in a saved
 * report. Both reports are flattened into lists that keep table and entry order, and interfaces
 * are then matched by NameOf. One pass finds removals and changed fields, a second compares the
 * order of the shared names, and a third finds additions. Additions alone leave the result
 * compatible.
 */
#include "ModuleComparison.h"

#include <algorithm>

namespace {

// One interface as a table registers it, where it stands.
struct Registered {
  // Points into the ModuleReport that the list was made from, so that report must outlive the
  // list.
  const InterfaceBinding* binding;
  int entry;
};

// An interface without a name is matched by its identifier. A new identifier for it therefore
// shows as one removal and one addition, not as a changed field.
std::string NameOf(const InterfaceBinding& binding) {
  return binding.name.value_or("(no metaclass) " + binding.identifier);
}

std::vector<Registered> Interfaces(const ModuleReport& module) {
  std::vector<Registered> interfaces;
  for (const RegistrationTable& table : module.tables)
    for (const TableEntry& entry : table.entries)
      for (const InterfaceBinding& binding : entry.bindings)
        interfaces.push_back({&binding, entry.index});
  return interfaces;
}

// Returns the first match, as a pointer into `interfaces`, or null when the name is not there.
const Registered* Find(const std::vector<Registered>& interfaces, const std::string& name) {
  for (const Registered& registered : interfaces)
    if (NameOf(*registered.binding) == name) return &registered;
  return nullptr;
}

std::string Text(const std::optional<std::string>& text) { return text.value_or("none"); }
std::string Text(const std::optional<int>& number) {
  return number ? std::to_string(*number) : "none";
}

// Text is overloaded for optional strings and numbers, so an absent value reads "none", and
// gaining or losing a value counts as a change.
template <class Value>
void CompareField(std::vector<BaselineChange>& changes, const std::string& name, const char* field,
                  const Value& before, const Value& after) {
  if (before != after)
    changes.push_back({BaselineChange::Kind::Changed, name,
                       std::string(field) + " of " + name + " changed from " + Text(before) +
                           " to " + Text(after)});
}

// The names that both lists hold, in the order of `order`.
std::vector<std::string> Common(const std::vector<Registered>& order,
                                const std::vector<Registered>& other) {
  std::vector<std::string> names;
  for (const Registered& registered : order)
    if (Find(other, NameOf(*registered.binding))) names.push_back(NameOf(*registered.binding));
  return names;
}

}  // namespace

bool BaselineComparison::Compatible() const {
  // True for an empty list as well; a removal, a changed field or a move makes it false.
  return std::all_of(changes.begin(), changes.end(), [](const BaselineChange& change) {
    return change.kind == BaselineChange::Kind::Added;
  });
}

BaselineComparison CompareWithBaseline(const ModuleReport& module,
                                       const std::vector<ModuleReport>& baseline,
                                       const std::string& file) {
  BaselineComparison comparison{file, {}};
  std::vector<BaselineChange>& changes = comparison.changes;
  const auto saved = std::find_if(baseline.begin(), baseline.end(), [&](const ModuleReport& other) {
    return other.name == module.name;
  });
  // Without a saved module there is nothing to compare. The single change is of kind Removed, so
  // that Compatible() answers false.
  if (saved == baseline.end()) {
    changes.push_back(
        {BaselineChange::Kind::Removed, "", "the baseline holds no module " + module.name});
    return comparison;
  }
  const std::vector<Registered> before = Interfaces(*saved);
  const std::vector<Registered> after = Interfaces(module);
  for (const Registered& was : before) {
    const std::string name = NameOf(*was.binding);
    const Registered* is = Find(after, name);
    if (!is) {
      changes.push_back({BaselineChange::Kind::Removed, name,
                         name + " (" + was.binding->identifier + ") removed"});
      // A removed interface has no counterpart whose fields could be compared.
      continue;
    }
    CompareField(changes, name, "identifier", std::optional<std::string>(was.binding->identifier),
                 std::optional<std::string>(is->binding->identifier));
    CompareField(changes, name, "framework", was.binding->framework, is->binding->framework);
    CompareField(changes, name, "parent", was.binding->parent, is->binding->parent);
    CompareField(changes, name, "kind", was.binding->kind, is->binding->kind);
  }
  // Order is that of the interfaces that both register: an addition
  // anywhere moves nothing.
  const std::vector<std::string> oldOrder = Common(before, after);
  // Before A, B, C and after X, A, C, B give the orders A, B, C and A, C, B: B and C are reported
  // as moved, A is not, although X now stands before it. The message shows the table entries'
  // indexes, not the positions in these lists.
  const std::vector<std::string> newOrder = Common(after, before);
  for (std::size_t at = 0; at < oldOrder.size(); ++at)
    if (oldOrder[at] != newOrder[at])
      changes.push_back({BaselineChange::Kind::Moved, oldOrder[at],
                         oldOrder[at] + " moved from entry " +
                             std::to_string(Find(before, oldOrder[at])->entry) + " to entry " +
                             std::to_string(Find(after, oldOrder[at])->entry)});
  for (const Registered& is : after) {
    const std::string name = NameOf(*is.binding);
    if (!Find(before, name))
      changes.push_back(
          {BaselineChange::Kind::Added, name,
           name + " (" + is.binding->identifier + ") added at entry " + std::to_string(is.entry)});
  }
  return comparison;
}
