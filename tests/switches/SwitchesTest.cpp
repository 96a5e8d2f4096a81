// The answers of QORNewDimActivation for the environment at load, and what
// the forcing operations and later changes to the environment do to them.
// Each case loads the built library in a process of its own.

#include "SwitchHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Runs the host and checks that it ran clean; gives its output.
std::string RunHost(const std::vector<std::string>& steps, const EnvironmentChanges& environment) {
  const ChildResult child = RunSwitchHost(steps, environment);
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.err, "");
  return child.out;
}

// ---------------------------------------------------------------------------
// The environment at load.

struct LoadCase {
  const char* name;
  std::map<std::string, std::string> set;  // the variables set, of the six
  int answers[5];  // NoV4ContCreation, IsNewDimActivated, NoLdrLdcActivated, Slope, Depth
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

std::map<std::string, std::string> AllSix(const std::string& text) {
  std::map<std::string, std::string> set;
  for (const std::string& name : SwitchVariables()) set[name] = text;
  return set;
}

const LoadCase kLoadCases[] = {
    {"NoneSet", {}, {0, 0, 0, 0, 0}},
    {"OnlyNoV4Cont", {{"QOR_NOV4CONT", "1"}}, {1, 0, 0, 0, 0}},
    {"OnlyNewDim", {{"QOR_NEWDIM", "1"}}, {0, 1, 0, 0, 0}},
    {"OnlyNewPlusOld", {{"QOR_NEW_PLUS_OLD", "1"}}, {0, 3, 0, 0, 0}},
    {"OnlyNoLdrLdc", {{"DIM_NO_LDRLDC", "1"}}, {0, 0, 1, 0, 0}},
    {"OnlySlope", {{"QOR_DIM_SLOPE", "1"}}, {0, 0, 0, 1, 0}},
    {"OnlyDepth", {{"QOR_DIM_DEPTH", "1"}}, {0, 0, 0, 0, 1}},
    // Presence counts, never the text.
    {"NewDimSetToZero", {{"QOR_NEWDIM", "0"}}, {0, 1, 0, 0, 0}},
    {"NewDimSetToFalse", {{"QOR_NEWDIM", "false"}}, {0, 1, 0, 0, 0}},
    {"NewPlusOldSetToZero", {{"QOR_NEW_PLUS_OLD", "0"}}, {0, 3, 0, 0, 0}},
    // QOR_NEW_PLUS_OLD takes precedence over QOR_NEWDIM.
    {"NewPlusOldAndNewDim", {{"QOR_NEW_PLUS_OLD", "1"}, {"QOR_NEWDIM", "1"}}, {0, 3, 0, 0, 0}},
    {"AllSix", AllSix("1"), {1, 3, 1, 1, 1}},
    {"AllSixSetToZero", AllSix("0"), {1, 3, 1, 1, 1}},
    // The platform returns an empty value as a value, not as null.
    {"AllSixEmpty", AllSix(""), {1, 3, 1, 1, 1}},
};

class SwitchesAtLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(SwitchesAtLoad, AnswerFromThePresenceOfTheVariables) {
  const LoadCase& c = GetParam();
  const std::string out = RunHost({"answers"}, SwitchEnvironment(c.set));
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAre(Answers(c.answers[0], c.answers[1], c.answers[2],
                                                           c.answers[3], c.answers[4])));
}

INSTANTIATE_TEST_SUITE_P(Environments, SwitchesAtLoad, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Forcing QOR_NEWDIM: the sequences that matter, with the answers printed
// after every step, so that the other four are seen to stay as they were.

struct ForcingCase {
  const char* name;
  std::map<std::string, std::string> set;
  std::vector<std::string> steps;     // "answers" prints a line
  std::vector<std::string> expected;  // the "answers" lines, in order
};

void PrintTo(const ForcingCase& c, std::ostream* os) { *os << c.name; }

const ForcingCase kForcingCases[] = {
    {"NewPlusOldWithoutNewDimStaysThree",
     {{"QOR_NEW_PLUS_OLD", "1"}},
     {"answers", "deactivate", "answers", "activate", "answers", "deactivate", "answers"},
     {Answers(0, 3, 0, 0, 0), Answers(0, 3, 0, 0, 0), Answers(0, 3, 0, 0, 0),
      Answers(0, 3, 0, 0, 0)}},
    {"NewPlusOldWithNewDimStaysThree",
     {{"QOR_NEW_PLUS_OLD", "1"}, {"QOR_NEWDIM", "1"}},
     {"answers", "deactivate", "answers", "activate", "answers"},
     {Answers(0, 3, 0, 0, 0), Answers(0, 3, 0, 0, 0), Answers(0, 3, 0, 0, 0)}},
    {"OnlyNewDimOffThenOnAgain",
     {{"QOR_NEWDIM", "1"}},
     {"answers", "deactivate", "answers", "activate", "answers"},
     {Answers(0, 1, 0, 0, 0), Answers(0, 0, 0, 0, 0), Answers(0, 1, 0, 0, 0)}},
    {"NoneSetOnThenOffTwice",
     {},
     {"answers", "activate", "answers", "deactivate", "answers", "deactivate", "answers"},
     {Answers(0, 0, 0, 0, 0), Answers(0, 1, 0, 0, 0), Answers(0, 0, 0, 0, 0),
      Answers(0, 0, 0, 0, 0)}},
    {"ActivateTwiceStaysOn", {}, {"activate", "activate", "answers"}, {Answers(0, 1, 0, 0, 0)}},
    // The captured value is gone after the first forcing: nothing restores it.
    {"NewDimSetToZeroOffThenOn",
     {{"QOR_NEWDIM", "0"}},
     {"deactivate", "answers", "activate", "answers"},
     {Answers(0, 0, 0, 0, 0), Answers(0, 1, 0, 0, 0)}},
    {"OtherSwitchesUntouched",
     {{"QOR_NOV4CONT", "1"},
      {"DIM_NO_LDRLDC", "1"},
      {"QOR_DIM_SLOPE", "1"},
      {"QOR_DIM_DEPTH", "1"}},
     {"answers", "activate", "answers", "deactivate", "answers"},
     {Answers(1, 0, 1, 1, 1), Answers(1, 1, 1, 1, 1), Answers(1, 0, 1, 1, 1)}},
};

class ForcingNewDim : public testing::TestWithParam<ForcingCase> {};

TEST_P(ForcingNewDim, ChangesOnlyTheNewDimSwitch) {
  const ForcingCase& c = GetParam();
  const std::string out = RunHost(c.steps, SwitchEnvironment(c.set));
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAreArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ForcingNewDim, testing::ValuesIn(kForcingCases),
                         [](const testing::TestParamInfo<ForcingCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The environment is read only at load.

TEST(SwitchesAfterLoad, ChangingTheEnvironmentChangesNoAnswer) {
  const std::string out = RunHost(
      {
          "answers",
          // Set the three that were not set, remove the three that were.
          "setenv",
          "QOR_NOV4CONT",
          "1",
          "setenv",
          "QOR_NEW_PLUS_OLD",
          "1",  //
          "setenv",
          "QOR_DIM_DEPTH",
          "1",
          "unsetenv",
          "QOR_NEWDIM",  //
          "unsetenv",
          "DIM_NO_LDRLDC",
          "unsetenv",
          "QOR_DIM_SLOPE",  //
          "getenv",
          "QOR_NOV4CONT",
          "getenv",
          "QOR_NEWDIM",
          "getenv",
          "QOR_NEW_PLUS_OLD",
          "getenv",
          "DIM_NO_LDRLDC",
          "getenv",
          "QOR_DIM_SLOPE",
          "getenv",
          "QOR_DIM_DEPTH",
          "answers",
      },
      SwitchEnvironment({{"QOR_NEWDIM", "1"}, {"DIM_NO_LDRLDC", "1"}, {"QOR_DIM_SLOPE", "1"}}));
  // The platform sees the new environment ...
  EXPECT_THAT(LinesOf(out, "getenv"),
              ElementsAre("getenv QOR_NOV4CONT=1", "getenv QOR_NEWDIM unset",
                          "getenv QOR_NEW_PLUS_OLD=1", "getenv DIM_NO_LDRLDC unset",
                          "getenv QOR_DIM_SLOPE unset", "getenv QOR_DIM_DEPTH=1"));
  // ... the switches do not.
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAre(Answers(0, 1, 1, 1, 0), Answers(0, 1, 1, 1, 0)));
}

TEST(SwitchesAfterLoad, ChangingTheEnvironmentAfterForcingChangesNoAnswer) {
  const std::string out = RunHost({"deactivate", "setenv", "QOR_NEWDIM", "1", "answers", "activate",
                                   "unsetenv", "QOR_NEWDIM", "answers"},
                                  SwitchEnvironment({}));
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAre(Answers(0, 0, 0, 0, 0), Answers(0, 1, 0, 0, 0)));
}

// Forcing changes the module's own value only, not what the platform reports.
TEST(SwitchesAfterLoad, ActivateLeavesTheEnvironmentUnset) {
  const std::string out =
      RunHost({"activate", "getenv", "QOR_NEWDIM", "answers"}, SwitchEnvironment({}));
  EXPECT_THAT(LinesOf(out, "getenv"), ElementsAre("getenv QOR_NEWDIM unset"));
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAre(Answers(0, 1, 0, 0, 0)));
}

TEST(SwitchesAfterLoad, ActivateLeavesTheEnvironmentText) {
  const std::string out =
      RunHost({"activate", "getenv", "QOR_NEWDIM", "deactivate", "getenv", "QOR_NEWDIM", "answers"},
              SwitchEnvironment({{"QOR_NEWDIM", "0"}}));
  EXPECT_THAT(LinesOf(out, "getenv"), ElementsAre("getenv QOR_NEWDIM=0", "getenv QOR_NEWDIM=0"));
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAre(Answers(0, 0, 0, 0, 0)));
}

TEST(SwitchesAfterLoad, DeactivateLeavesTheEnvironmentSet) {
  const std::string out =
      RunHost({"deactivate", "getenv", "QOR_NEWDIM", "getenv", "QOR_NEW_PLUS_OLD", "answers"},
              SwitchEnvironment({{"QOR_NEWDIM", "abc"}, {"QOR_NEW_PLUS_OLD", "x"}}));
  EXPECT_THAT(LinesOf(out, "getenv"),
              ElementsAre("getenv QOR_NEWDIM=abc", "getenv QOR_NEW_PLUS_OLD=x"));
  EXPECT_THAT(LinesOf(out, "answers"), ElementsAre(Answers(0, 3, 0, 0, 0)));
}

}  // namespace
