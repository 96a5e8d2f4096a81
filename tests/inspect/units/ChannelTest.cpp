// What a child sends on its channel, read as its parent reads it, without
// a child: a report in the tool's binary form reads as the same report in
// JSON does, and a binary report that is not one whole report, or that the
// file or the rules of a report contradict, is refused.

#include "InspectionChild.h"
#include "ReportBinary.h"
#include "ReportJson.h"
#include "UnitFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const InspectionLimits kLimits{std::chrono::seconds(10), ProcessLimits{}};

// The file that the child was handed: the built Brenmod, checked once.
const CheckedModuleFile& Brenmod() {
  static const CheckedModuleFile checked = CheckModuleFile(UNIT_BRENMOD_FILE, "Brenmod");
  return checked;
}

// Brenmod's report as its child makes it: the tables of the channel
// fuzzer's seed, and the cost of its load.
ModuleReport SentReport() {
  const std::string seed = ReadBytes(std::string(CHANNEL_CORPUS_DIR) + "/brenmod-report").substr(1);
  ModuleReport report = Json::parse(seed).at("report").get<ModuleReport>();
  report.load = LoadCost{1500, 1 << 20};
  return report;
}

std::string JsonChannel(const ModuleReport& report) {
  return "{\"report\":" + ModuleReportJson(report) + "}";
}

std::string BinaryChannel(const ModuleReport& report) {
  std::string channel(1, '\0');
  AppendBinary(channel, report);
  return channel;
}

ToolProcessEnd Sent(std::string channel) {
  ToolProcessEnd end;
  end.channel = std::move(channel);
  return end;
}

TEST(ChannelTest, AReportInTheBinaryFormReadsAsTheSameReportInJson) {
  const ModuleReport fromJson = TakeReport(Sent(JsonChannel(SentReport())), Brenmod(), kLimits);
  ASSERT_FALSE(fromJson.failure) << fromJson.failure->message;
  const ModuleReport fromBinary = TakeReport(Sent(BinaryChannel(SentReport())), Brenmod(), kLimits);
  ASSERT_FALSE(fromBinary.failure) << fromBinary.failure->message;
  EXPECT_EQ(ModuleReportJson(fromBinary), ModuleReportJson(fromJson));
}

TEST(ChannelTest, ABinaryReportThatIsNotOneWholeSoundReportIsRefused) {
  const std::string good = BinaryChannel(SentReport());
  ModuleReport failed = SentReport();
  failed.failure = ModuleFailure{ExitCode::NotLoadable, "not loadable"};
  ModuleReport compared = SentReport();
  compared.comparison = BaselineComparison{"baseline.json", {}};
  ModuleReport forged = SentReport();
  forged.markerSymbol = "ORVANTEC_VORTA_INTERNAL_Forged";
  // The writer mends what is no UTF-8; a child's code may write anything.
  std::string illFormed = good;
  illFormed[illFormed.find("Brenmod")] = '\xff';
  struct Case {
    const char* what;
    std::string channel;
    const char* refusal;
  };
  const Case cases[] = {
      {"a byte after it", good + "x", "it is not one report or one failure"},
      {"its last byte cut off", good.substr(0, good.size() - 1), "it ends early"},
      {"a failure in it", BinaryChannel(failed), "it is not one report or one failure"},
      {"a comparison", BinaryChannel(compared), "a comparison with a baseline"},
      {"text of no UTF-8", illFormed, "it holds text that is not UTF-8"},
      {"another marker", BinaryChannel(forged), "the file says otherwise: its marker is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModuleReport read = TakeReport(Sent(c.channel), Brenmod(), kLimits);
    ASSERT_TRUE(read.failure.has_value());
    EXPECT_EQ(read.failure->code, ExitCode::Misreported);
    EXPECT_NE(read.failure->message.find(std::string("the inspection's report was refused: ") +
                                         c.refusal),
              std::string::npos)
        << read.failure->message;
    EXPECT_TRUE(read.tables.empty());
  }
}

// The channel keeps what fits within its limit and says that more came:
// what it kept is refused whole, however well it begins.
TEST(ChannelTest, ABinaryReportLongerThanTheChannelIsRefused) {
  ToolProcessEnd end = Sent(BinaryChannel(SentReport()));
  end.channelOverflowed = true;
  const ModuleReport read = TakeReport(end, Brenmod(), kLimits);
  ASSERT_TRUE(read.failure.has_value());
  EXPECT_EQ(read.failure->code, ExitCode::Misreported);
  EXPECT_NE(read.failure->message.find("the inspection's report was refused: it is longer than"),
            std::string::npos)
      << read.failure->message;
  EXPECT_TRUE(read.tables.empty());
}

TEST(ChannelTest, AModulesReportIsNoDemosReport) {
  try {
    TakeDemoReport(Sent(BinaryChannel(SentReport())), Brenmod(), kLimits);
    ADD_FAILURE() << "a module's report was taken for the demo's";
  } catch (const InspectFailure& failure) {
    EXPECT_EQ(failure.Code(), ExitCode::Misreported);
    EXPECT_NE(std::string(failure.what()).find("it is not one report or one failure"),
              std::string::npos)
        << failure.what();
  }
}

}  // namespace
