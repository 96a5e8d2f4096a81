// The fault sweep: every platform call that a case makes is made to raise,
// one at a time; the exception reaches the caller, every reference count is
// what it was and the out-parameter is untouched.

#include "LoadServicesCases.h"
#include "QORPlatformTesting.h"
#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QORTesting::Operation;

// How often the case calls `operation`, run clean on a situation of its own.
long CallsOf(const Case& c, Operation operation) {
  const ArrangedCase s(c);
  QORIContainer* out = QORUnsetContainer();
  const long before = QORTesting::CallCount(operation);
  QORStandardOutputCapture capture;  // the reports are the case table's to test
  CallService(c.call, s.argument, &out);
  capture.Stop();
  const long calls = QORTesting::CallCount(operation) - before;
  ReleaseOut(out);
  return calls;
}

class LoadServicesFaults : public testing::TestWithParam<Case> {};

TEST_P(LoadServicesFaults, EveryPlatformCallThatRaisesReachesTheCallerWithNothingHeld) {
  const Case& c = GetParam();
  long injected = 0;
  for (const Operation operation : kServiceOperations) {
    const long calls = CallsOf(c, operation);
    injected += calls;
    for (long nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE(std::string(QORTesting::OperationName(operation)) + " call " +
                   std::to_string(nth) + " of " + std::to_string(calls));
      const ArrangedCase s(c);
      const std::vector<ULONG> before = s.document.RefCounts();
      QORIContainer* out = QORUnsetContainer();

      QORTesting::InjectFault(operation, nth);
      bool raised = false;
      QORStandardOutputCapture capture;
      try {
        CallService(c.call, s.argument, &out);
      } catch (const QORTesting::InjectedFault& fault) {
        raised = fault.operation() == operation;
      }
      capture.Stop();
      QORTesting::ClearFaults();

      EXPECT_TRUE(raised);
      EXPECT_EQ(out, QORUnsetContainer());
      EXPECT_EQ(s.document.RefCounts(), before);
    }
  }
  // Only the null-argument checks come before any platform call.
  if (c.out != Out::Untouched || SUCCEEDED(c.result)) {
    EXPECT_GT(injected, 0);
  }
  Situation s;
  if (c.arrange(s) == kNone ||
      (c.call.service == QORLayoutService::CompoundLookup && !c.call.passOut)) {
    EXPECT_EQ(injected, 0) << "a null argument is refused before any platform call";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadServicesFaults, testing::ValuesIn(LoadServicesCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
