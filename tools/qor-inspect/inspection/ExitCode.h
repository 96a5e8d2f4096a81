#ifndef ExitCode_h
#define ExitCode_h

// The tool's exit codes, one per cause, so that scripts can tell failures
// apart without reading the message.
enum class ExitCode : int {
  Success = 0,
  Failed = 1,              // the report could not be made or written
  BadUsage = 2,            // unknown option, missing value, bad module name
  ModuleNotFound = 3,      // no such file, or no such module on the search path
  NotLoadable = 4,         // the dynamic loader refused the file
  NotAModule = 5,          // loaded, but without the marker export answering 1
  RegistrationFailed = 6,  // an exception left the module's load code or a registration entry
  NoLayoutServices = 7,    // --demo on a module without the layout services
  Signalled = 8,           // the module's code killed its inspection with a signal
  ExitedItself = 9,        // the module's code ended its inspection's process
  TimedOut = 10,           // the inspection ran past the time limit
  NotSound = 11,           // --check: loaded, but not sound
  Incompatible = 12,       // --compare: changed incompatibly from the baseline
  Misreported = 13,        // the inspection's report is malformed or contradicts the file
  FileChanged = 14,        // the library loaded is not the file that was checked
  LimitReached = 15,       // the inspection passed a limit: memory or file size
  // --check over the modules as a whole (RegistrationIndex.h):
  IdentifierConflict = 16,  // one identifier registered for two interfaces
  NameConflict = 17,        // one interface name registered under two identifiers
  RegisteredTwice = 18,     // one interface registered by two modules
};

#endif
