// What the module does when the process ends: nothing. The loader keeps the
// library mapped until then, so exit is where its finalisers would run.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the two observers print, in the order they are finalised, when the
// host has loaded `module` between them.
std::string ObservedAtExit(const char* module) {
  const ChildResult child =
      RunChild({EXIT_HOST_PATH, EXIT_OBSERVER_BEFORE_PATH, module, EXIT_OBSERVER_AFTER_PATH});
  EXPECT_EQ(child.exitCode, 0) << child.err;
  return child.out;
}

TEST(ModuleExitTest, ProcessExitDestroysNoModuleObject) {
  const std::string observed = ObservedAtExit(BRENMOD_LIBRARY_PATH);
  EXPECT_TRUE(observed == "before: 0\nafter: 0\n" || observed == "after: 0\nbefore: 0\n")
      << observed;
}

// The observers do see a module object destroyed by a library's destructor
// function: whichever of them is finalised last.
TEST(ModuleExitTest, TheLastObserverSeesAModuleObjectDestroyedAtExit) {
  const std::string observed = ObservedAtExit(DESTROYED_MODULE_FIXTURE_PATH);
  EXPECT_TRUE(observed.size() > 3 && observed.compare(observed.size() - 3, 3, " 1\n") == 0)
      << observed;
}

}  // namespace
