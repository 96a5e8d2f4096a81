// What the module does when the process ends: nothing. The loader keeps the
// library mapped until then, so exit is where its finalisers would run.

#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleExitTest, ProcessExitDestroysNoModuleObject) {
  const ChildResult child = RunChild({EXIT_HOST_PATH, EXIT_OBSERVER_PATH, BRENMOD_LIBRARY_PATH});
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.out, "module objects destroyed at exit: 0\n");
}

// The observer sees a module object destroyed at exit at all: the platform's
// own test module, built with an ordinary static object, is one.
TEST(ModuleExitTest, TheObserverSeesAModuleObjectDestroyedAtExit) {
  const ChildResult child =
      RunChild({EXIT_HOST_PATH, EXIT_OBSERVER_PATH, STATIC_MODULE_FIXTURE_PATH});
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.out, "module objects destroyed at exit: 1\n");
}

}  // namespace
