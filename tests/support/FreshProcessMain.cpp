// A test main that gives every selected test a process of its own, for tests
// of first-use behaviour: metaclasses, the development-stage flag and the
// load-time captures exist once per process. Under ctest, which runs one
// test per process already, it runs the test directly.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kChildMark[] = "BRENFRAME_FRESH_PROCESS_CHILD";

std::vector<std::string> SelectedTests() {
  std::vector<std::string> names;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const testing::TestInfo& info = *suite.GetTestInfo(j);
      if (info.should_run()) names.push_back(std::string(suite.name()) + "." + info.name());
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::vector<std::string> tests = SelectedTests();
  if (std::getenv(kChildMark) || tests.size() <= 1 || testing::GTEST_FLAG(list_tests))
    return RUN_ALL_TESTS();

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
