#ifndef SwitchHost_h
#define SwitchHost_h

// Runs tests/hosts/switch_host in a fresh process and reads what it printed.

#include "ChildProcess.h"

#include <map>
#include <string>
#include <vector>

// The six switch variables, in the order of their capture. A function,
// so that the test tables built by static initialisers can use it.
const std::vector<std::string>& SwitchVariables();

// An environment in which exactly the variables of `set` are set among the
// six, with the given texts; everything else is inherited.
EnvironmentChanges SwitchEnvironment(const std::map<std::string, std::string>& set);

// Runs switch_host on `library` with `steps` in `environment`.
ChildResult RunSwitchHost(const std::vector<std::string>& steps,
                          const EnvironmentChanges& environment,
                          const std::string& library = BRENMOD_LIBRARY_PATH);

// The lines of `text` that begin with `prefix` and a space, in order.
std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix);

// The "answers" line that switch_host prints for these five results.
std::string Answers(int noV4ContCreation, int isNewDimActivated, int noLdrLdcActivated, int slope,
                    int depth);

#endif
