#ifndef Registration_h
#define Registration_h

// The registrations of modules taken together: who registers an interface,
// and a fault that shows only across registrations (RegistrationIndex.h
// finds them).

#include "ExitCode.h"

#include <string>
#include <vector>

// One interface that one module registers.
struct Registration {
  std::string module;
  std::string file;
  std::string interfaceName;  // empty when the entry bound no metaclass with a name
  std::string identifier;
  // The module whose inspection loaded `module` with it, as a library it
  // needs (ModuleReport::loadedWith); empty for a module's own.
  std::string loadedWith;
};

// A fault of the modules as a whole: the rule broken (IdentifierConflict,
// NameConflict or RegisteredTwice), its line, and the registrations it
// is made of, in the order of the run.
struct RegistrationConflict {
  ExitCode code;
  std::string text;
  std::vector<Registration> registrations;
};

#endif
