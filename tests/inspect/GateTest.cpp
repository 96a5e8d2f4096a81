// qor-inspect as a gate for CI: --check says by its exit status whether
// every module inspected is sound.

#include "InspectRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFixtures = FIXTURE_MODULE_DIR;
const std::string kSampleFile = kFixtures + "/libInspectSample.so";

struct GateCase {
  const char* what;
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;  // a part of the one line on standard error; empty for none
  bool sound;           // what the report says
};

TEST(InspectCheckTest, TheExitStatusSaysWhetherEveryModuleIsSound) {
  const GateCase cases[] = {
      {"Brenmod", {"--check", "Brenmod"}, 0, "", true},
      {"the sample, which shows every fault of a table",
       {"--check", "--file", kSampleFile, "Brenmod"},
       11,
       kSampleFile +
           " is loaded but not sound: entry 3 returns an object other than its module's; entry 3 "
           "binds nothing; entry 4 binds 5A3B1C00-1111-4222-8333-444455556601 to QORISampleRival, "
           "but the dictionary does not hold that binding",
       false},
      {"the same without --check", {"--file", kSampleFile}, 0, "", false},
      {"no module object",
       {"--check", "--file", kFixtures + "/libNoModuleObject.so"},
       11,
       "libNoModuleObject.so is loaded but not sound: it builds no module object",
       false},
      {"Brenmod's services", {"--check", "--demo"}, 0, "", true},
      {"services that keep a reference",
       {"--check", "--demo", "--file", kFixtures + "/libFaultyLayoutServices.so"},
       11,
       "is loaded but not sound: drawing: Get2DLAppliContFromCompound(compound, &out) changed "
       "the references of compound from 1 to 2",
       false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "--json");
    const ChildResult result = Inspect(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.message.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The report is written all the same, its soundness in it.
    const JsonValue report = ParseJson(result.out);
    const JsonValue& soundness = report.contains("modules")
                                     ? report.at("modules").at(0).at("soundness")
                                     : report.at("soundness");
    EXPECT_EQ(soundness.at("sound").get<bool>(), c.sound);
    EXPECT_EQ(soundness.at("problems").empty(), c.sound);
  }
}

}  // namespace
