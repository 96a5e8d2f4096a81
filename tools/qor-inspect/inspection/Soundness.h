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
// An identifier that the dictionary binds to another metaclass because a
// library loaded with the module bound it first is no problem of its
// soundness but a collision (RegistrationIndex.h), which names that library.
std::vector<std::string> SoundnessProblems(const ModuleReport& module);

// The interfaces of `module` that the dictionary finds by their identifier
// but not by their name (QueryMetaObject), by name, each once; empty when
// every one is found both ways.
std::vector<std::string> NamesNotInDictionary(const ModuleReport& module);
std::vector<std::string> SoundnessProblems(const DemoReport& report);

// The problems as one text, for a line of standard error.
std::string JoinProblems(const std::vector<std::string>& problems);

#endif
