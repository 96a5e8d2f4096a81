// A test main that gives every selected test a process of its own, for tests
// of first-use behaviour: metaclasses, the development-stage flag and the
// load-time captures exist once per process. Under ctest, which runs one
// test per process already, it runs the test directly.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kChildMark[] = "BRENFRAME_FRESH_PROCESS_CHILD";

// The tests that the command line selects, as gtest itself lists them.
std::vector<std::string> SelectedTests(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  arguments[0] = SelfPath();
  arguments.push_back("--gtest_list_tests");
  const ChildResult listing = RunChild(arguments, {{kChildMark, std::string("1")}});
  std::vector<std::string> names;
  std::string suite;
  std::istringstream lines(listing.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // "Suite." lines, then "  Test" lines; either may end in "  # parameter".
    const bool isTest = line[0] == ' ';
    const std::size_t start = isTest ? 2 : 0;
    const std::string word = line.substr(start, line.find(' ', start) - start);
    if (isTest)
      names.push_back(suite + word);
    else
      suite = word;
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  const int originalCount = argc;
  std::vector<char*> original(argv, argv + argc);
  testing::InitGoogleTest(&argc, argv);
  if (std::getenv(kChildMark) || testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const std::vector<std::string> tests = SelectedTests(originalCount, original.data());
  if (tests.size() <= 1) return RUN_ALL_TESTS();

  int failed = 0;
  for (const std::string& test : tests) {
    const ChildResult child =
        RunChild({SelfPath(), "--gtest_filter=" + test}, {{kChildMark, std::string("1")}});
    std::fputs(child.out.c_str(), stdout);
    std::fputs(child.err.c_str(), stderr);
    if (child.exitCode != 0) {
      ++failed;
      std::printf("[  FAILED  ] %s (in its own process)\n", test.c_str());
    }
  }
  std::printf("%d passed, %d failed\n", static_cast<int>(tests.size()) - failed, failed);
  return failed == 0 ? 0 : 1;
}
