#ifndef ChildProcess_h
#define ChildProcess_h

// Runs a program in a fresh process, for behaviour that depends on what the
// process loads or finds in its environment at start.

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ChildResult {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Environment changes for the child: a value sets the variable, nullopt
// removes it. Everything else is inherited.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Where the child's standard error goes: a pipe of its own, read into
// `err`, or the standard output pipe, so that `out` holds what the child
// wrote to either, in the order of its writes.
enum class ChildErrorStream { Separate, IntoOutput };

// Runs `argv` (argv[0] a path) and waits for it; standard input is empty.
ChildResult RunChild(const std::vector<std::string>& argv,
                     const EnvironmentChanges& environment = {},
                     ChildErrorStream errorStream = ChildErrorStream::Separate);

// Path of the running executable.
std::string SelfPath();

#endif
