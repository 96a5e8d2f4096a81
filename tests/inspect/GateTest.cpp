// qor-inspect as a gate for CI: --check says by its exit status whether
// every module inspected is sound, --compare whether the registration
// tables changed incompatibly from a report of an earlier build.

#include "InspectRun.h"
#include "InspectSystem.h"
#include "InterfaceTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = ToolPath(FIXTURE_MODULE_DIR);
// Built from kFixtures, so it must stay below it: the objects of one file are initialised in the
// order in which they stand.
const std::string kSampleFile = LibraryFile(kFixtures, "InspectSample");

// One run of the tool and all that must agree about it. The exit status and the soundness are
// separate fields because a module reported unsound still ends with 0 when --check is not given.
struct GateCase {
  const char* what;
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;  // a part of the one line on standard error; empty for none
  bool sound;           // what the report says
};

// The sample runs with and without --check: its report says unsound both times, and only the exit
// status (11 or 0) and the line on standard error differ.
TEST(InspectCheckTest, TheExitStatusSaysWhetherEveryModuleIsSound) {
  // Where a case names two modules, the faulty one must come first, since only the first module's
  // soundness is looked at below. The sample's three faults are expected in one message, joined by
  // semicolons.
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
       {"--check", "--file", LibraryFile(kFixtures, "NoModuleObject")},
       11,
       LibraryFile(kFixtures, "NoModuleObject") +
           " is loaded but not sound: it builds no module object",
       false},
      {"Brenmod's services", {"--check", "--demo"}, 0, "", true},
      {"services that keep a reference",
       {"--check", "--demo", "--file", LibraryFile(kFixtures, "FaultyLayoutServices")},
       11,
       "is loaded but not sound: drawing: Get2DLAppliContFromCompound(compound, &out) changed "
       "the references of compound from 1 to 2",
       false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    // Added for every case, so that standard output can be parsed below whatever the exit status
    // is.
    arguments.insert(arguments.begin(), "--json");
    const ChildResult result = Inspect(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.message.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      // One line for the run, however many problems the module has.
      EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The report is written all the same, its soundness in it.
    const JsonValue report = ParseJson(result.out);
    // An inspection report holds a soundness for each module, a --demo report a single one at its
    // top. Both branches refer into `report`, which must outlive this reference.
    const JsonValue& soundness = report.contains("modules")
                                     ? report.at("modules").at(0).at("soundness")
                                     : report.at("soundness");
    EXPECT_EQ(soundness.at("sound").get<bool>(), c.sound);
    // The two fields must agree: a sound module lists no problem, and an unsound one at least one.
    EXPECT_EQ(soundness.at("problems").empty(), c.sound);
  }
}

// Brenmod's report changed by `edit`, saved where --compare can read it.
std::string Baseline(const std::string& name, const std::function<void(JsonValue&)>& edit) {
  // Starts from a report of the present build, so that what `edit` does is the only difference
  // that --compare can find.
  JsonValue report = InspectJson({"Brenmod"});
  edit(report);
  const fs::path folder = fs::path(testing::TempDir()) / "inspect-baselines";
  fs::create_directories(folder);
  // The name becomes the file's name, so two cases of the same name would overwrite each other's
  // baseline.
  const fs::path file = folder / (name + ".json");
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // tool is given the path.
  std::ofstream(file) << report.dump(2);
  return file.string();
}

// Returns a reference into `report`, so that an edit changes the report itself. It reaches the
// first table of the first module only.
JsonValue& Entries(JsonValue& report) {
  return report.at("modules").at(0).at("tables").at(0).at("entries");
}

// `entry` counts from 0, while the report's "index" and the messages count from 1: Binding(report,
// 0) is what a message calls entry 1.
JsonValue& Binding(JsonValue& report, std::size_t entry) {
  return Entries(report).at(entry).at("bindings").at(0);
}

// The edit is made to the baseline, the older side, so it reads backwards: an entry erased there
// is expected as "added", and one appended there as "removed".
struct CompareCase {
  const char* what;
  std::function<void(JsonValue&)> edit;  // how the earlier build differed
  int exitCode;
  std::vector<std::pair<std::string, std::string>> changes;  // change and detail, in order
};

TEST(InspectCompareTest, AnInterfaceAddedIsAllowedAndEveryOtherChangeIsIncompatible) {
  // The last entry's interface, whichever the list puts there.
  constexpr std::size_t kLast = kInterfaceCount - 1;
  const std::string last = kInterfaceTable[kLast].name;
  // In the swapped case the baseline has QORI2DLPlaneAccess first, hence its move from entry 1 to
  // entry 2. Erasing the element at position 4 takes out the fifth entry, hence "added at entry
  // 5"; the entries behind it keep their "index" fields, and no move of theirs is expected.
  const CompareCase cases[] = {
      {"the same build", [](JsonValue&) {}, 0, {}},
      {"another identifier",
       [](JsonValue& report) {
         // The invented identifier stands in the baseline, so the message goes from it to the real
         // one.
         Binding(report, 0).at("identifier") = "00000000-0000-0000-0000-000000000001";
       },
       12,
       {{"changed",
         "identifier of QORI2DLAxisAccess changed from 00000000-0000-0000-0000-000000000001 to "
         "039AAE6C-B66A-412C-BDBD-60271A5EB7B9"}}},
      {"another framework, parent and kind",
       [](JsonValue& report) {
         // Three edits of one binding must give three changes, in the order framework, parent,
         // kind, with a null parent worded as "none".
         Binding(report, kLast).at("framework") = "Oldframe";
         Binding(report, kLast).at("parent") = nullptr;
         Binding(report, kLast).at("kind") = 1;
       },
       12,
       {{"changed", "framework of " + last + " changed from Oldframe to Brenframe"},
        {"changed", "parent of " + last + " changed from none to QORBaseUnknown"},
        {"changed", "kind of " + last + " changed from 1 to 8"}}},
      {"an interface since removed",
       [](JsonValue& report) {
         // A copy, since edits through a reference would alter the last entry instead of adding
         // one.
         JsonValue entry = Entries(report).at(kLast);
         // kLast counts from 0, so the last entry's index is kLast + 1 and the appended one takes
         // the next.
         entry.at("index") = kLast + 2;
         entry.at("bindings").at(0).at("interface") = "QORIOldAccess";
         entry.at("bindings").at(0).at("identifier") = "00000000-0000-0000-0000-000000000002";
         Entries(report).push_back(entry);
       },
       12,
       {{"removed", "QORIOldAccess (00000000-0000-0000-0000-000000000002) removed"}}},
      {"two interfaces in the other order",
       [](JsonValue& report) { std::swap(Binding(report, 0), Binding(report, 1)); },
       12,
       {{"moved", "QORI2DLPlaneAccess moved from entry 1 to entry 2"},
        {"moved", "QORI2DLAxisAccess moved from entry 2 to entry 1"}}},
      {"an interface since added",
       [](JsonValue& report) { Entries(report).erase(Entries(report).begin() + 4); },
       0,
       {{"added",
         "QORI2DLProfileGetProperties (D62956E8-90F8-4AFD-85A5-5E15B450AC88) added at entry 5"}}},
      {"no such module",
       [](JsonValue& report) { report.at("modules").at(0).at("name") = "Othermod"; },
       12,
       {{"removed", "the baseline holds no module Brenmod"}}},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string baseline = Baseline(c.what, c.edit);
    const ChildResult result = Inspect({"--json", "--compare", baseline, "Brenmod"});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // An addition alone is silent: it appears in the report's changes, but not on standard error.
    EXPECT_EQ(result.err.empty(), c.exitCode == 0) << result.err;
    if (c.exitCode != 0) {
      EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
      // The error line is checked for the first change only; the loop below checks them all in the
      // report.
      EXPECT_NE(result.err.find(kBrenmodFile + " differs incompatibly from " + baseline + ": " +
                                c.changes.front().second),
                std::string::npos)
          << result.err;
    }
    // Copied, because the parsed document is a temporary that is gone after this statement; a
    // reference into it would dangle.
    const JsonValue comparison = ParseJson(result.out).at("modules").at(0).at("comparison");
    EXPECT_EQ(comparison.at("baseline").get<std::string>(), baseline);
    EXPECT_EQ(comparison.at("compatible").get<bool>(), c.exitCode == 0);
    // Stops here on a mismatch, because the loop uses one position for both lists.
    ASSERT_EQ(comparison.at("changes").size(), c.changes.size());
    for (std::size_t at = 0; at < c.changes.size(); ++at) {
      const JsonValue& change = comparison.at("changes").at(at);
      EXPECT_EQ(change.at("change").get<std::string>(), c.changes[at].first);
      // rfind from position 0 matches only at the start, so the detail may run on after the
      // expected text.
      EXPECT_EQ(change.at("detail").get<std::string>().rfind(c.changes[at].second, 0), 0u)
          << change.at("detail").get<std::string>();
    }
  }
}

// Each bad baseline must end the run with 2 and no report at all, unlike an incompatible one,
// which gives 12 and a full report.
TEST(InspectCompareTest, ABaselineThatIsNotAnInspectionReportIsBadUsage) {
  const std::string notJson = Baseline("not-json", [](JsonValue&) {});
  // Baseline supplies the folder and the path; opening the file again empties it before the broken
  // text goes in.
  std::ofstream(notJson) << "{ not json";
  // Valid JSON with its modules intact: only the "document" field tells it from a usable baseline.
  const std::string demo =
      Baseline("demo", [](JsonValue& report) { report.at("document") = "demo"; });
  std::vector<std::pair<std::string, std::string>> cases = {
      {notJson, notJson + " is not JSON"},
      {demo, demo + " is not a report of its kind"},
      {"/nonexistent/baseline.json", "cannot read /nonexistent/baseline.json"}};
  // A FIFO without a writer, which a plain read would wait on for good.
  const fs::path fifo = fs::path(testing::TempDir()) / "inspect-baselines" / "fifo.json";
  // A FIFO left by an earlier run would keep a new one from being made, and the case would then
  // drop out unnoticed.
  fs::remove(fifo);
  if (MakeFifo(fifo.string())) cases.emplace_back(fifo.string(), "is not a regular file");
  for (const auto& [file, message] : cases) {
    const ChildResult result = Inspect({"--compare", file, "Brenmod"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
}

}  // namespace
