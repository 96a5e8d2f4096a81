#ifndef InspectOptions_h
#define InspectOptions_h

#include <optional>
#include <string>
#include <vector>

// One module to inspect, as the command line named it.
struct ModuleRequest {
  enum class Kind {
    Name,  // a module name, looked up on the search path
    File,  // a file, opened as given
  };
  Kind kind;
  std::string text;
};

// What the command line asks for.
struct InspectOptions {
  std::vector<ModuleRequest> modules;     // in command-line order
  std::optional<std::string> modulePath;  // --module-path, which overrides QOR_MODULE_PATH
  bool json = false;                      // --json: one JSON document instead of text
  bool help = false;                      // --help: the usage text, nothing loaded
};

// Reads the command line. Raises InspectFailure (BadUsage) on an unknown
// option, a missing option value, an invalid module name or no module at all.
InspectOptions ParseOptions(int argc, const char* const* argv);

// The text that --help prints.
const char* UsageText();

#endif
