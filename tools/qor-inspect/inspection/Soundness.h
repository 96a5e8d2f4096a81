#ifndef Soundness_h
#define Soundness_h

// What --check holds a module to: its marker answers 1 (a module whose
// marker does not is not inspected at all), it builds a module object, and
// every entry of its registration tables binds at least one identifier,
// every identifier it binds is bound to its metaclass in the dictionary,
// and every entry returns its module's object. With --demo: every call of
// the layout services leaves every reference count as it was.

#include "DemoReport.h"
#include "ModuleInspection.h"

#include <string>
#include <vector>

// What keeps `module` from being sound, one text each; empty when it is.
std::vector<std::string> SoundnessProblems(const ModuleReport& module);
std::vector<std::string> SoundnessProblems(const DemoReport& report);

// The problems as one text, for a line of standard error.
std::string JoinProblems(const std::vector<std::string>& problems);

#endif
