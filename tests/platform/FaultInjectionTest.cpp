/*
 * Tries out the control that makes a platform call go wrong on purpose and records the calls made.
 * A test arms a fault with an operation and a call number, runs platform functions, and sees
 * either an exception or a reported failure. Armed faults, call counts and the event log outlast a
 * single test, so the fixture clears the faults after each one.
 */
#include "QORDictionary.h"
#include "QOREnvironment.h"
#include "QORMetaClass.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

namespace {

using QORTesting::FaultKind;
using QORTesting::InjectedFault;
using QORTesting::Operation;

class FaultInjectionTest : public testing::Test {
protected:
  void TearDown() override { QORTesting::ClearFaults(); }
};

TEST_F(FaultInjectionTest, TheNthCallFailsOnceAndOnlyIt) {
  // Calls count from the arming: the first two pass, the third raises, and the fourth passes
  // because the fault is spent.
  QORTesting::InjectFault(Operation::GetEnv, 3);
  EXPECT_NO_THROW(QORGetEnv("PATH"));
  EXPECT_NO_THROW(QORGetEnv("PATH"));
  try {
    QORGetEnv("PATH");
    ADD_FAILURE() << "the third call did not raise";
  } catch (const InjectedFault& fault) {
    EXPECT_EQ(fault.operation(), Operation::GetEnv);
  }
  EXPECT_NO_THROW(QORGetEnv("PATH"));
}

TEST_F(FaultInjectionTest, AFailFaultMakesTheOperationReportFailure) {
  static GUID iid = {0xB0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  QORMetaClass metaClass(&iid, "FaultInjectionTestClass", nullptr, nullptr,
                         QORTypeOfClassInterface);
  QORTesting::InjectFault(Operation::FillDictionaryRegister, 1, FaultKind::Fail);
  EXPECT_FALSE(QORFillDictionary::Register(iid, &metaClass));
  EXPECT_EQ(QORFillDictionary::Lookup(iid), nullptr);
  EXPECT_TRUE(QORFillDictionary::Register(iid, &metaClass));
}

TEST_F(FaultInjectionTest, CallsAreCountedAndLoggedInOrder) {
  // The count is never reset here and is compared by difference, while the event log is emptied.
  // Two GetEnv calls and one SysLogAbend give three events but raise the GetEnv count by only 2.
  const long before = QORTesting::CallCount(Operation::GetEnv);
  QORTesting::ClearEvents();
  QORGetEnv("FIRST_VARIABLE");
  QORSysLogAbend(nullptr);
  QORGetEnv("SECOND_VARIABLE");
  EXPECT_EQ(QORTesting::CallCount(Operation::GetEnv), before + 2);

  const std::vector<QORTesting::Event> events = QORTesting::Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].operation, Operation::GetEnv);
  EXPECT_EQ(events[0].detail, "FIRST_VARIABLE");
  EXPECT_EQ(events[1].operation, Operation::SysLogAbend);
  EXPECT_EQ(events[2].detail, "SECOND_VARIABLE");
  EXPECT_FALSE(events[2].guardHeld);
}

}  // namespace
