// What the module does at load (Parts 1.2 and 4.1): it constructs its module
// object, then captures the six switches through QORGetEnv in their order,
// and does nothing else of its own: no metaclass, no development-stage read.

#include "SwitchHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// The platform's event log and call counts right after a plain dlopen of
// `library`, which runs the static initialisers and no registration.
void ExpectLoadSequence(const std::string& library, const EnvironmentChanges& environment) {
  const ChildResult child = RunSwitchHost({"events", "counts"}, environment, library);
  ASSERT_EQ(child.exitCode, 0) << child.err;
  EXPECT_THAT(LinesOf(child.out, "event"),
              ElementsAre("event QOROMModule::QOROMModule",  //
                          "event QORGetEnv QOR_NOV4CONT",    //
                          "event QORGetEnv QOR_NEWDIM",      //
                          "event QORGetEnv QOR_NEW_PLUS_OLD",
                          "event QORGetEnv DIM_NO_LDRLDC",  //
                          "event QORGetEnv QOR_DIM_SLOPE",  //
                          "event QORGetEnv QOR_DIM_DEPTH"));
  // Also nothing of the operations that the log does not keep.
  EXPECT_THAT(LinesOf(child.out, "count"),
              ElementsAre("count QOROMModule::QOROMModule 1", "count QORGetEnv 6"));
}

EnvironmentChanges EverythingSet() {
  EnvironmentChanges environment = SwitchEnvironment({{"QOR_NOV4CONT", "1"},
                                                      {"QOR_NEWDIM", "1"},
                                                      {"QOR_NEW_PLUS_OLD", "1"},
                                                      {"DIM_NO_LDRLDC", "1"},
                                                      {"QOR_DIM_SLOPE", "1"},
                                                      {"QOR_DIM_DEPTH", "1"}});
  environment["QORDevelopmentStage"] = std::string("TRUE");
  return environment;
}

TEST(LoadOrder, ModuleObjectThenTheSixCapturesWithNothingSet) {
  ExpectLoadSequence(BRENMOD_LIBRARY_PATH, SwitchEnvironment({}));
}

TEST(LoadOrder, ModuleObjectThenTheSixCapturesWithEverythingSet) {
  ExpectLoadSequence(BRENMOD_LIBRARY_PATH, EverythingSet());
}

// The same sources linked in the reverse order, the captures' object ahead
// of the module object's: the order comes from the initialisers' priorities,
// not from the link line.
TEST(LoadOrder, DoesNotFollowTheLinkOrder) {
  ExpectLoadSequence(BRENMOD_REVERSED_LINK_ORDER_PATH, EverythingSet());
  const ChildResult child =
      RunSwitchHost({"answers"}, EverythingSet(), BRENMOD_REVERSED_LINK_ORDER_PATH);
  ASSERT_EQ(child.exitCode, 0) << child.err;
  EXPECT_THAT(LinesOf(child.out, "answers"), ElementsAre(Answers(1, 3, 1, 1, 1)));
}

}  // namespace
