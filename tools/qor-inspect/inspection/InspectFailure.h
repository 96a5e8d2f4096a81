#ifndef InspectFailure_h
#define InspectFailure_h

#include "ExitCode.h"

#include <stdexcept>
#include <string>

// Why one module of a run could not be inspected; the run goes on with the
// others.
struct ModuleFailure {
  ExitCode code;
  std::string message;  // the line for standard error, without the program name
};

// Ends the run: `what()` is the one line for standard error, without the
// program name.
class InspectFailure : public std::runtime_error {
public:
  InspectFailure(ExitCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  ExitCode Code() const { return code_; }

private:
  ExitCode code_;
};

#endif
