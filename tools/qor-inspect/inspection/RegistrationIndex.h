#ifndef RegistrationIndex_h
#define RegistrationIndex_h

// The registrations of many modules taken together: who registers an
// interface, and the faults that only show across modules.

#include "ModuleInspection.h"
#include "Registration.h"

#include <string>
#include <vector>

// The registrations of the inspected `modules` whose interface name is
// `query`, or whose identifier is (in any case, braces allowed), in module
// order and then table order, each module's interface once.
std::vector<Registration> FindRegistrations(const std::vector<ModuleReport>& modules,
                                            const std::string& query);

// An identifier as the reports write it (upper case, without braces), from
// any case and with braces or without: what FindRegistrations compares.
std::string IdentifierForm(std::string text);

// The faults that --check finds in the inspected `modules` taken together,
// in the order of the rules and then of the identifiers or names:
// - IdentifierConflict: one identifier registered for two interface names
//   by two modules (within one, the dictionary keeps one binding of it, and
//   the soundness rules find the other);
// - NameConflict: one interface name registered under two identifiers, by
//   one module or by two;
// - RegisteredTwice: one interface (a name and its identifier) registered
//   by two modules: a module registers its own interfaces, and the one that
//   registers another's is at fault.
// Each line names every module involved and, where the dictionary keeps one
// binding (the first made), which module holds it when they are loaded in
// the order of `modules`.
std::vector<RegistrationConflict> RegistrationConflicts(const std::vector<ModuleReport>& modules);

#endif
