/*
 * Builds the command line and environment for a run of switch_host and picks its output apart.
 * SwitchEnvironment starts from the names in SwitchVariables, RunSwitchHost hands its result to
 * RunChild, and LinesOf extracts the lines that tests compare with the text from Answers.
 */
#include "SwitchHost.h"

#include <sstream>

const std::vector<std::string>& SwitchVariables() {
  static const std::vector<std::string> names = {
      "QOR_NOV4CONT",  "QOR_NEWDIM",    "QOR_NEW_PLUS_OLD",
      "DIM_NO_LDRLDC", "QOR_DIM_SLOPE", "QOR_DIM_DEPTH",
  };
  return names;
}

EnvironmentChanges SwitchEnvironment(const std::map<std::string, std::string>& set) {
  EnvironmentChanges environment;
  // Each switch is first marked for removal, so that one set in the caller's own shell cannot
  // reach the child.
  for (const std::string& name : SwitchVariables()) environment[name] = std::nullopt;
  for (const auto& [name, value] : set) environment[name] = value;
  return environment;
}

ChildResult RunSwitchHost(const std::vector<std::string>& steps,
                          const EnvironmentChanges& environment, const std::string& library) {
  std::vector<std::string> argv = {SWITCH_HOST_PATH, "--library", library};
  argv.insert(argv.end(), steps.begin(), steps.end());
  return RunChild(argv, environment);
}

std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (line.compare(0, prefix.size() + 1, prefix + " ") == 0) lines.push_back(line);
  return lines;
}

std::string Answers(int noV4ContCreation, int isNewDimActivated, int noLdrLdcActivated, int slope,
                    int depth) {
  std::ostringstream line;
  line << "answers NoV4ContCreation=" << noV4ContCreation
       << " IsNewDimActivated=" << isNewDimActivated << " NoLdrLdcActivated=" << noLdrLdcActivated
       << " Slope=" << slope << " Depth=" << depth;
  return line.str();
}
