#include "InspectRun.h"

#include <gtest/gtest.h>

#include <sstream>

ChildResult Inspect(std::vector<std::string> arguments, EnvironmentChanges changes) {
  for (const char* name : {"QOR_MODULE_PATH", "QORDevelopmentStage"})
    changes.emplace(name, std::nullopt);
  arguments.insert(arguments.begin(), QOR_INSPECT_PATH);
  return RunChild(arguments, changes);
}

JsonValue InspectJson(std::vector<std::string> arguments, EnvironmentChanges changes) {
  arguments.insert(arguments.begin(), "--json");
  const ChildResult result = Inspect(arguments, changes);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return ParseJson(result.out);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}
