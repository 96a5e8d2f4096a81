// qor-inspect against modules that attack it on every system
// (fixtures/HostileModule.cpp): what a child sends is outside input, and a
// report made up, malformed, too long or too deep is refused, a failure
// the child may not give is refused, a long message is cut short, and
// nothing of a module's names reaches a terminal unescaped. Each attack
// ends with its own exit code and one line on standard error, and the
// module after it in the same run is still reported.

#include "InspectRun.h"
#include "InspectSystem.h"
#include "TerminalSafety.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Fixture(const std::string& name) {
  return LibraryFile(ToolPath(FIXTURE_MODULE_DIR), name);
}

TEST(InspectReportRefusalTest, AReportThatTheChildMadeUpIsRefused) {
  struct Case {
    const char* module;
    int exitCode;
    std::string message;  // a part of the line on standard error
  };
  const Case cases[] = {
      {"HostileForged", 13,
       "the inspection's report was refused: the file says otherwise: its marker is "
       "ORVANTEC_VORTA_INTERNAL_HostileForged, not the reported ORVANTEC_VORTA_INTERNAL_Forged"},
      {"HostileOversized", 13, "the inspection's report was refused: it is longer than 4 MiB"},
      {"HostileMalformed", 13,
       "the inspection's report was refused: it is not one report or one failure"},
      {"HostileDeep", 13, "the inspection's report was refused: it nests deeper than 32 levels"},
      {"HostileWide", 13, "the inspection's report was refused: [json.exception.type_error"},
      {"HostileChosenCode", 13,
       "the inspection's report was refused: it ends with the failure code 0, which an "
       "inspection cannot give"},
      {"HostileLongMessage", 5, std::string(1000, 'm') + "... (1048576 bytes in all)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const ModuleThenBrenmod run = InspectThenBrenmod(Fixture(c.module));
    EXPECT_EQ(run.result.exitCode, c.exitCode);
    ASSERT_EQ(Lines(run.result.err).size(), 1u) << run.result.err.substr(0, 2000);
    EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err.substr(0, 2000);
    EXPECT_EQ(run.first.at("failure").at("exitCode").get<int>(), c.exitCode);
    EXPECT_LE(run.first.at("failure").at("message").get<std::string>().size(), 1200u);
  }
}

TEST(InspectReportRefusalTest, TextShowsNoControlOrMalformedByteOfAModule) {
  const ChildResult text = Inspect({"--file", Fixture("HostileEscapes")});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(IsSafeForATerminal(text.out)) << text.out;
  // The bytes of no character come through the channel, which is JSON,
  // as U+FFFD.
  EXPECT_NE(text.out.find("QORIEsc\\x1b]0;forged\\x07\\xc2\\x9b31m\xef\xbf\xbd\xef\xbf\xbd"),
            std::string::npos)
      << text.out;
  // A line separator breaks the line where no line ends: escaped, as a
  // control is.
  EXPECT_NE(text.out.find("Frame\\x1b[2J\\xe2\\x80\\xa8ok"), std::string::npos) << text.out;
}

}  // namespace
