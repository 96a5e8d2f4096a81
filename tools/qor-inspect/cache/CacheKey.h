#ifndef CacheKey_h
#define CacheKey_h

// The key that a kept result belongs to besides its module's file: what
// else decides what an inspection finds. docs/qor-inspect-cache.md lists it.

#include "SandboxLevel.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ProcessLimits;

// The tool's version, the platform library's file and identity, the
// variables of kKeyVariables as this process has them, the limits, the form
// in which this build writes a module's sections of the report (a result
// keeps them as written), and the sandbox that holds the children (a module
// that tries to write or connect fails otherwise under another). One text,
// compared whole.
std::string CacheKey(const std::string& toolVersion, std::chrono::milliseconds timeLimit,
                     const ProcessLimits& limits, const std::optional<SandboxLevel>& sandbox);

// The environment variables that the platform, the module and the dynamic
// loader read when a module is loaded and registered.
extern const std::vector<std::string> kKeyVariables;

#endif
