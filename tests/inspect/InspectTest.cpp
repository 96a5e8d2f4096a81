// qor-inspect run as users run it: the built tool, in a process of its own,
// on the built module and on fixture libraries, its output read back.

#include "ExitCode.h"
#include "InspectRun.h"
#include "InspectSystem.h"
#include "InterfaceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The constants here are built in the order they stand: kSampleFile uses kFixtures and must stay
// below it. The folders go through ToolPath because the tests compare them with paths that the
// tool prints.
const std::string kTool = QOR_INSPECT_PATH;
const std::string kFixtures = ToolPath(FIXTURE_MODULE_DIR);
// Normalised before ToolPath, which on POSIX returns its argument untouched: a build path such as
// build/tests/../lib becomes build/lib, the form in which the tool's messages name the folder.
const std::string kBuildLibraries =
    ToolPath(fs::path(BUILD_LIBRARY_DIR).lexically_normal().string());
const std::string kSampleFile = LibraryFile(kFixtures, "InspectSample");
const std::string kSampleIdentifier = "5A3B1C00-1111-4222-8333-444455556601";

// Splits at runs of whitespace, so comparisons made through it ignore indentation and column
// widths.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// True when the lines hold rows with these words, in this order.
::testing::AssertionResult HasRowsInOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::vector<std::string>>& rows) {
  // Walks the lines once and moves to the next row at each match, so other lines may stand between
  // the rows, but one line satisfies at most one row. For rows A, B and lines B, A, the first line
  // is passed over, A matches, and the failure names B. The check for the end has to precede the
  // use of rows[next] below it.
  std::size_t next = 0;
  for (const std::string& line : lines)
    if (next < rows.size() && Words(line) == rows[next]) ++next;
  if (next == rows.size()) return ::testing::AssertionSuccess();
  std::string missing;
  for (const std::string& word : rows[next]) missing += word + " ";
  return ::testing::AssertionFailure() << "no row \"" << missing << "\" in order";
}

TEST(InspectBrenmodTest, JsonReportListsTheInterfacesInTableOrder) {
  const JsonValue report = InspectJson({"Brenmod"});
  // The comparison covers the order of the keys as well as their presence, so moving a field in
  // the report fails here.
  EXPECT_EQ(Keys(report),
            (std::vector<std::string>{"document", "format", "modules", "developmentStage",
                                      "warnings", "faults", "collisions", "summary"}));
  EXPECT_EQ(report.at("document").get<std::string>(), "inspection");
  EXPECT_EQ(report.at("format").get<long long>(), 2);
  ASSERT_EQ(report.at("modules").size(), 1u);
  ExpectBrenmodModule(report.at("modules").at(0));
}

// Where each word of the line starts.
std::vector<std::size_t> WordStarts(const std::string& line) {
  // For "ab  c" the first start is 0; the next space is at 2 and the next non-space at 4, which
  // gives {0, 4}. After the last word find returns npos, and the search from there returns npos
  // too, which ends the loop.
  std::vector<std::size_t> starts;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos;
       at = line.find_first_not_of(' ', line.find(' ', at)))
    starts.push_back(at);
  return starts;
}

TEST(InspectBrenmodTest, TextReportShowsTheSameTableInColumns) {
  const ChildResult result = Inspect({"Brenmod"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  const std::vector<std::string> heading = {"entry",  "interface", "identifier", "framework",
                                            "parent", "kind",      "bound"};
  // The rows expected from the top of the report down to the switches. The file's row is split by
  // Words as well, so a build path with a space in it is cut the same way on both sides.
  std::vector<std::vector<std::string>> rows = {
      {"Brenmod"},
      Words("  file:   " + TextPath(kBrenmodFile)),
      {"marker:", "ORVANTEC_VORTA_INTERNAL_Brenmod", "answers", "1"},
      Words("registration table: " + std::to_string(kTableEntries) + " entries: " +
            std::to_string(kInterfaceCount) + " registration functions and 2 null end marks"),
      heading};
  // Entries are numbered by their position in the registration table, where position 0 is the
  // leading null end mark; the first interface is therefore entry 1.
  for (std::size_t i = 0; i < kInterfaceCount; ++i)
    rows.push_back({std::to_string(i + 1), kInterfaceTable[i].name, kInterfaceTable[i].identifier,
                    "Brenframe", "QORBaseUnknown", "8", "(interface)", "yes"});
  rows.push_back({"switches:"});
  EXPECT_TRUE(HasRowsInOrder(lines, rows)) << result.out;
  // The development stage, and the summary last.
  ASSERT_GE(lines.size(), 3u);
  // The stage is the third line from the end. An rfind limited to position 0 tests for a prefix,
  // which leaves the rest of the line free.
  EXPECT_EQ(lines[lines.size() - 3].rfind("development stage: off", 0), 0u) << result.out;
  EXPECT_EQ(lines.back(), "summary: 1 module: 1 inspected; exit status 0");

  // Each row's columns start where their headings do; the kind's two words
  // share one column.
  const auto headingLine = std::find_if(
      lines.begin(), lines.end(), [&](const std::string& line) { return Words(line) == heading; });
  ASSERT_NE(headingLine, lines.end()) << result.out;
  const std::vector<std::size_t> columns = WordStarts(*headingLine);
  // The distance to the end includes the heading itself, hence the 1 added. This keeps
  // headingLine[i] in the loop below inside the vector.
  ASSERT_GE(lines.end() - headingLine, static_cast<std::ptrdiff_t>(kInterfaceCount) + 1);
  for (std::size_t i = 1; i <= kInterfaceCount; ++i) {
    std::vector<std::size_t> starts = WordStarts(headingLine[i]);
    // The seven headings stand over eight words, as the kind is written "8 (interface)". Counted
    // from 0, the 8 is word 5 and "(interface)" is word 6; dropping word 6 leaves one start for
    // each heading.
    ASSERT_EQ(starts.size(), columns.size() + 1) << headingLine[i];
    starts.erase(starts.begin() + 6);
    EXPECT_EQ(starts, columns) << headingLine[i] << "\n" << *headingLine;
  }
}

// The switches are captured when the module is loaded: a fresh tool process
// per environment. A switch that the tool cannot read fails the test.
TEST(InspectBrenmodTest, SwitchesAnswerFromTheEnvironmentAtLoad) {
  // Every variable that the cases set, mapped to no value, which removes it from the child's
  // environment. A variable added to a case belongs here too, or the runner's own setting could
  // leak into the other cases.
  const EnvironmentChanges none = {
      {"QOR_NOV4CONT", std::nullopt},     {"QOR_NEWDIM", std::nullopt},
      {"QOR_NEW_PLUS_OLD", std::nullopt}, {"DIM_NO_LDRLDC", std::nullopt},
      {"QOR_DIM_SLOPE", std::nullopt},    {"QOR_DIM_DEPTH", std::nullopt}};

  struct Case {
    EnvironmentChanges set;
    std::vector<long long> answers;  // in the order of kSwitchQueries
  };
  // The answers follow kSwitchQueries. In the second case QOR_NOV4CONT, QOR_NEWDIM and
  // QOR_DIM_SLOPE are set, so the first, second and fourth answers are 1 although the texts are
  // "0" and "no". QOR_NEW_PLUS_OLD makes the second answer 3, and the last case shows that it
  // stays 3 when QOR_NEWDIM is set as well.
  const Case cases[] = {
      {{}, {0, 0, 0, 0, 0}},
      // Presence counts, never the text.
      {{{"QOR_NOV4CONT", "0"}, {"QOR_NEWDIM", "0"}, {"QOR_DIM_SLOPE", "no"}}, {1, 1, 0, 1, 0}},
      {{{"QOR_NEW_PLUS_OLD", "1"}, {"DIM_NO_LDRLDC", "1"}, {"QOR_DIM_DEPTH", "1"}},
       {0, 3, 1, 0, 1}},
      {{{"QOR_NEW_PLUS_OLD", "1"}, {"QOR_NEWDIM", "1"}}, {0, 3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EnvironmentChanges environment = c.set;
    // Inserting leaves a key that is already there alone, so the case's own settings win and only
    // the other variables are marked for removal. Starting from `none` and inserting the case
    // would lose its settings.
    environment.insert(none.begin(), none.end());
    const JsonValue switches =
        InspectJson({"Brenmod"}, environment).at("modules").at(0).at("switches");
    for (std::size_t i = 0; i < kSwitchQueries.size(); ++i) {
      const JsonValue& answer = switches.at(kSwitchQueries[i]);
      // A switch that a module does not offer is reported as null, on which get would raise an
      // exception; the assertion names the query instead.
      ASSERT_TRUE(answer.is_number_integer()) << kSwitchQueries[i] << ": " << answer;
      EXPECT_EQ(answer.get<long long>(), c.answers[i]) << kSwitchQueries[i];
    }
  }
}

TEST(InspectSampleTest, JsonReportShowsGapsRefusedBindingsAndMissingSwitches) {
  // The sample is given by file and Brenmod by name in one run, so the report has to keep the two
  // modules apart.
  const JsonValue report = InspectJson({"--file", kSampleFile, "Brenmod"});
  ASSERT_EQ(report.at("modules").size(), 2u);
  const JsonValue& sample = report.at("modules").at(0);
  EXPECT_EQ(sample.at("name").get<std::string>(), "InspectSample");
  EXPECT_EQ(sample.at("file").get<std::string>(), kSampleFile);
  EXPECT_EQ(sample.at("marker").at("symbol").get<std::string>(),
            "ORVANTEC_VORTA_INTERNAL_InspectSample");

  // Only the sample's own table: Brenmod's, loaded in the same process, is not in it.
  ASSERT_EQ(sample.at("tables").size(), 1u);
  const JsonValue& table = sample.at("tables").at(0);
  // The six positions are a null end mark at 0, functions at 1, 3 and 4, a null entry at 2 and the
  // other end mark at 5. The size counts them all, while the entries list only the three
  // functions.
  EXPECT_EQ(table.at("size").get<long long>(), 6);
  const JsonValue& entries = table.at("entries");
  ASSERT_EQ(entries.size(), 3u);

  EXPECT_EQ(entries.at(0).at("index").get<long long>(), 1);
  EXPECT_TRUE(entries.at(0).at("returnsModule").get<bool>());
  ASSERT_EQ(entries.at(0).at("bindings").size(), 1u);
  ExpectBinding(entries.at(0).at("bindings").at(0), "QORISampleAccess", kSampleIdentifier,
                "SampleFrame", "QORBaseUnknown", 8, "interface", true);

  // Positions count the null entry in the middle of the table.
  EXPECT_EQ(entries.at(1).at("index").get<long long>(), 3);
  // The function at position 3 returns something other than its module and binds nothing. It must
  // still be listed, with an empty list of bindings.
  EXPECT_FALSE(entries.at(1).at("returnsModule").get<bool>());
  EXPECT_EQ(entries.at(1).at("bindings").size(), 0u);

  EXPECT_EQ(entries.at(2).at("index").get<long long>(), 4);
  EXPECT_TRUE(entries.at(2).at("returnsModule").get<bool>());
  ASSERT_EQ(entries.at(2).at("bindings").size(), 1u);
  // The rival carries the same identifier as QORISampleAccess, bound earlier in the table, so the
  // dictionary is expected not to bind it. Its missing framework and parent are null in the
  // report.
  ExpectBinding(entries.at(2).at("bindings").at(0), "QORISampleRival", kSampleIdentifier, nullptr,
                nullptr, 1, "implementation", false);

  const JsonValue& switches = sample.at("switches");
  // A query that the module lacks keeps its key: Depth is present below with the value null, so a
  // reader can tell it from an answer of 0.
  EXPECT_EQ(Keys(switches), kSwitchQueries);
  EXPECT_EQ(switches.at("NoV4ContCreation").get<long long>(), 1);
  EXPECT_EQ(switches.at("IsNewDimActivated").get<long long>(), 3);
  EXPECT_EQ(switches.at("NoLdrLdcActivated").get<long long>(), 0);
  EXPECT_EQ(switches.at("Slope").get<long long>(), 7);
  EXPECT_TRUE(switches.at("Depth").is_null());

  // The sample's odd entries must leave no trace in the report of the module that follows it.
  ExpectBrenmodModule(report.at("modules").at(1));
}

TEST(InspectSampleTest, TextReportMarksWhatIsMissingOrRefused) {
  const ChildResult result = Inspect({"--file", kSampleFile});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The same facts as in the JSON report, in their text forms: a null framework or parent is "-",
  // an entry without bindings "(binds nothing)", and a missing switch "not offered". The table's
  // line accounts for all six positions: 3 functions, 1 null entry and 2 end marks.
  EXPECT_TRUE(HasRowsInOrder(
      Lines(result.out),
      {{"InspectSample"},
       {"registration", "table:", "6", "entries:", "3", "registration", "functions,", "1", "null",
        "entry", "and", "2", "null", "end", "marks"},
       {"1", "QORISampleAccess", kSampleIdentifier, "SampleFrame", "QORBaseUnknown", "8",
        "(interface)", "yes"},
       {"3", "(binds", "nothing)"},
       {"4", "QORISampleRival", kSampleIdentifier, "-", "-", "1", "(implementation)", "no"},
       {"entry", "3", "returned", "an", "object", "other", "than", "its", "module's"},
       {"switches:"},
       {"NoV4ContCreation", "1"},
       {"IsNewDimActivated", "3"},
       {"NoLdrLdcActivated", "0"},
       {"Slope", "7"},
       {"Depth", "not", "offered"}}))
      << result.out;
}

TEST(InspectDefinedModuleTest, TheModuleMacrosMakeASoundModule) {
  const std::string file = LibraryFile(kFixtures, "DefinedModule");
  const ChildResult result = Inspect({"--check", "--file", file});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Three entries are one function between two end marks, so the line has the singular "function"
  // and mentions no null entry in the middle. The last row is the verdict that --check adds.
  EXPECT_TRUE(HasRowsInOrder(
      Lines(result.out), {{"DefinedModule"},
                          {"marker:", "ORVANTEC_VORTA_INTERNAL_DefinedModule", "answers", "1"},
                          {"registration", "table:", "3", "entries:", "1", "registration",
                           "function", "and", "2", "null", "end", "marks"},
                          {"1", "QORDefinedDrawing", "5A3B1C00-2222-4333-8444-555566667702", "-",
                           "QORBaseUnknown", "1", "(implementation)", "yes"},
                          {"check:", "sound"}}))
      << result.out;
}

TEST(InspectSearchTest, NamesResolveOnTheOptionThenTheVariableThenTheBuildFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    EnvironmentChanges environment;
    int exitCode;
    std::string fileOrError;  // the file loaded, or a part of the error line
  };
  // Folders come from one source at a time: once the option is given, the variable is not
  // consulted, even when only the variable's folder holds the module. That case must fail, and its
  // message must name the option's folder alone. The option appears both as --module-path=... and
  // with its value as a separate argument.
  const Case cases[] = {
      {"the variable", {"InspectSample"}, {{"QOR_MODULE_PATH", kFixtures}}, 0, kSampleFile},
      {"empty items skipped",
       {"InspectSample"},
       {{"QOR_MODULE_PATH", PathList({"", "", "/nonexistent", kFixtures, ""})}},
       0,
       kSampleFile},
      {"the option over the variable",
       {"--module-path=" + PathList({"/nonexistent", kFixtures}), "InspectSample"},
       {{"QOR_MODULE_PATH", kBuildLibraries}},
       0,
       kSampleFile},
      {"the option hides the variable's folders",
       {"--module-path", kBuildLibraries, "InspectSample"},
       {{"QOR_MODULE_PATH", kFixtures}},
       3,
       "module 'InspectSample' not found: no " + SearchedFiles("InspectSample") + " in " +
           kBuildLibraries},
      {"the build folder by default", {"Brenmod"}, {}, 0, kBrenmodFile},
      {"an empty variable is the default", {"Brenmod"}, {{"QOR_MODULE_PATH", ""}}, 0, kBrenmodFile},
      {"the default holds no fixture",
       {"InspectSample"},
       {},
       3,
       "no " + SearchedFiles("InspectSample") + " in " + kBuildLibraries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    // With --json the file's path can be compared as an exact value. The failing cases look only
    // at standard error, so the option does not matter to them.
    arguments.insert(arguments.begin(), "--json");
    const ChildResult result = Inspect(arguments, c.environment);
    // An assertion rather than an expectation: a run that ended otherwise may have written no
    // document for the branch below to parse. It ends the whole test, so the later cases do not
    // run.
    ASSERT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.exitCode == 0)
      EXPECT_EQ(ParseJson(result.out).at("modules").at(0).at("file").get<std::string>(),
                c.fileOrError);
    else
      EXPECT_NE(result.err.find(c.fileOrError), std::string::npos) << result.err;
  }
}

TEST(InspectErrorTest, EachCauseHasItsExitCodeAndOneLineOnStandardError) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // a part of the line
  };
  // The codes seen here are 2 for a bad command line, 3 for a module or file not found, 4 for a
  // file that is no library, 5 for a missing or wrong marker and 7 for a module without the layout
  // service. The --timeout cases require plain decimal digits: 0x10 and 1e1 are refused although
  // C's strtod would read them as 16 and 10.
  const Case cases[] = {
      {{"NoSuchModule"},
       3,
       "module 'NoSuchModule' not found: no " + SearchedFiles("NoSuchModule") + " in " +
           kBuildLibraries},
      {{"--file", LibraryFile(kFixtures, "Absent")},
       3,
       "no file " + LibraryFile(kFixtures, "Absent")},
      // Refused from the file, before the loader is given it.
      {{"--file", LibraryFile(kFixtures, "NotALibrary")},
       4,
       LibraryFile(kFixtures, "NotALibrary") + " " + kNotALibraryText},
      {{"--file", LibraryFile(kFixtures, "NoMarker")},
       5,
       LibraryFile(kFixtures, "NoMarker") +
           " is not a module of this platform: it exports no function "
           "ORVANTEC_VORTA_INTERNAL_NoMarker"},
      // An object under the marker's name is not called.
      {{"--file", LibraryFile(kFixtures, "DataMarker")},
       5,
       "exports no function ORVANTEC_VORTA_INTERNAL_DataMarker"},
      {{"--file", LibraryFile(kFixtures, "WrongMarker")},
       5,
       "ORVANTEC_VORTA_INTERNAL_WrongMarker answers 0, not 1"},
      {{"--file", LibraryFile(kFixtures, "CxxMarker")},
       5,
       LibraryFile(kFixtures, "CxxMarker") +
           " is not a module of this platform: its marker ORVANTEC_VORTA_INTERNAL_CxxMarker has "
           "C++ linkage (exported as _Z33ORVANTEC_VORTA_INTERNAL_CxxMarkerv); declare it "
           "extern \"C\""},
      {{"--frobnicate", "Brenmod"}, 2, "unknown option '--frobnicate'"},
      {{"--compare", "baseline.json", "--demo"}, 2, "--compare compares registration tables"},
      {{"--timeout", "0", "Brenmod"}, 2, "--timeout needs a number of seconds"},
      {{"--timeout", "0x10", "Brenmod"}, 2, "--timeout needs a number of seconds"},
      {{"--timeout", "1e1", "Brenmod"}, 2, "--timeout needs a number of seconds"},
      {{"--inspect-child=3"}, 2, "--inspect-child inspects the one module of --file"},
      {{"--module-path"}, 2, "option --module-path needs a value"},
      {{"--file="}, 2, "option --file needs a file"},
      // A name cannot leave the search path.
      {{"../lib/Brenmod"}, 2, "'../lib/Brenmod' is not a module name"},
      {{"--module-path", kFixtures, ".."}, 2, "'..' is not a module name"},
      {{"--", "-x/y"}, 2, "'-x/y' is not a module name"},
      {{"--demo", "Brenmod", "InspectSample"}, 2, "--demo runs the services of one module, not 2"},
      {{"--demo", "NoSuchModule"}, 3, "module 'NoSuchModule' not found"},
      {{"--demo", "--file", kSampleFile},
       7,
       kSampleFile + " does not export the layout service "
                     "QOR2DLLoadServices::Get2DLAppliContFromCompound"},
      {{"--demo", "--file", LibraryFile(kFixtures, "NoMarker")},
       5,
       "is not a module of this platform"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the case's first two arguments at most; the size is tested first
    // because some cases have only one.
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    const ChildResult result = Inspect(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // A bad command line and the demo write nothing; a run of modules
    // still writes its report, which ends with its exit status.
    const std::vector<std::string> out = Lines(result.out);
    // For NoSuchModule the last line must be "summary: 1 module: 0 inspected, 1 failed (1 <label>,
    // 3); exit status 3". The label is looked up as kExitCodes[3], which works only while the list
    // holds the codes in order from 0 without gaps. Empty output is caught before back(), which
    // needs at least one line.
    if (c.exitCode == 2 || c.arguments[0] == "--demo")
      EXPECT_EQ(result.out, "");
    else if (out.empty())
      ADD_FAILURE() << "no report";
    else
      EXPECT_EQ(out.back(), "summary: 1 module: 0 inspected, 1 failed (1 " +
                                std::string(kExitCodes[c.exitCode].label) + ", " +
                                std::to_string(c.exitCode) + "); exit status " +
                                std::to_string(c.exitCode));
    EXPECT_EQ(result.err.rfind("qor-inspect: ", 0), 0u) << result.err;
    // One line for each failure, whatever its cause, so that a script can read the message without
    // joining lines.
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST(InspectErrorTest, AReportThatCannotBeWrittenFails) {
  if (kNoFullDevice) GTEST_SKIP() << kNoFullDevice;
  // The shell is there only for the redirection: the tool's path arrives as $0, and exec puts the
  // tool in the shell's place, so the exit code is the tool's. Each write to /dev/full fails as on
  // a full disk.
  const ChildResult result = RunChild({"/bin/sh", "-c", "exec \"$0\" Brenmod >/dev/full", kTool});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("qor-inspect: cannot write the report"), std::string::npos)
      << result.err;
  // A reader gone, as `head`'s: a write that fails, not a signal's end.
  const char* reason = nullptr;
  // This run bypasses Inspect and so keeps the runner's environment. Naming the folder by option
  // makes Brenmod resolve in the build even if QOR_MODULE_PATH is set there.
  const std::optional<ChildResult> piped =
      RunIntoAClosedPipe({kTool, "--module-path", kBuildLibraries, "Brenmod"}, reason);
  if (!piped) GTEST_SKIP() << reason;
  // The helper reports an end by a signal as -1, so a 1 shows that the tool itself noticed the
  // failed write and chose its exit code.
  EXPECT_EQ(piped->exitCode, 1);
  EXPECT_NE(piped->err.find("qor-inspect: cannot write the report: Broken pipe"), std::string::npos)
      << piped->err;
}

TEST(InspectEnvironmentTest, DevelopmentStageIsOnOnlyForExactlyTRUE) {
  // No value stands for an unset variable, which is a case apart from the empty text. Another
  // letter case or a trailing space must leave the stage off.
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false}, {"TRUE", true}, {"true", false}, {"TRUE ", false}, {"", false}};
  for (const auto& [value, on] : cases) {
    SCOPED_TRACE(value.value_or("(unset)"));
    // Set after the clean start, which would otherwise remove it.
    EnvironmentChanges environment;
    environment.emplace("QORDevelopmentStage", value);
    const JsonValue stage = InspectJson({"Brenmod"}, environment).at("developmentStage");
    EXPECT_EQ(stage.at("on").get<bool>(), on);
    // The source is "environment" in every case, also when the variable is unset and the stage is
    // therefore off.
    EXPECT_EQ(stage.at("source").get<std::string>(), "environment");
  }
}

// A file name may hold any byte but '/' and NUL; the report stays one valid
// document and the error one line.
TEST(InspectFileTest, FileNamesOfAnyBytesStayValidJsonAndOneLineErrors) {
  if (kNoSuchFileNames) GTEST_SKIP() << kNoSuchFileNames;
  // The name mixes what JSON must escape (quotes, a backslash, control characters) with a byte
  // that is not valid UTF-8 and a letter that is. The spaces behind \x01 and \xff matter: a hex
  // escape takes in all hex digits that follow, so \xff directly before "caf" would swallow those
  // letters.
  const fs::path folder = fs::path(testing::TempDir()) /
                          "inspect \"quoted\" back\\slash\nnew\tline\x01 \xff caf\xc3\xa9";
  fs::create_directories(folder);
  const fs::path copy = folder / "libBrenmod.so";
  // Overwriting lets the test run again over a folder that an interrupted run left behind.
  fs::copy_file(kBrenmodFile, copy, fs::copy_options::overwrite_existing);

  std::string expected = fs::absolute(copy).lexically_normal().string();
  // Only the stray byte changes: one byte becomes the three that encode U+FFFD. The valid two-byte
  // letter at the end of the folder's name must come through as it is.
  expected.replace(expected.find('\xff'), 1, "\xef\xbf\xbd");  // U+FFFD
  const JsonValue report = InspectJson({"--file", copy.string()});
  EXPECT_EQ(report.at("modules").at(0).at("file").get<std::string>(), expected);
  EXPECT_EQ(report.at("modules").at(0).at("tables").at(0).at("entries").size(), kInterfaceCount);

  // The path in this message contains a newline, so the count below holds only if the tool escapes
  // it.
  const ChildResult missing = Inspect({"--file", (folder / "libAbsent.so").string()});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(Lines(missing.err).size(), 1u) << missing.err;
  fs::remove_all(folder);
}

// Without a '/', the loader would look in its own folders instead of here.
TEST(InspectFileTest, AFileWithoutAFolderIsOpenedInTheCurrentOne) {
  // Inspect cannot set the current folder, so RunInFolder is used and the search path variable is
  // removed by hand. The file is given as a bare name, and the report must still show its full
  // path.
  const ChildResult result =
      RunInFolder(kFixtures, {kTool, "--json", "--file", LibraryName("InspectSample")},
                  {{"QOR_MODULE_PATH", std::nullopt}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ParseJson(result.out).at("modules").at(0).at("file").get<std::string>(), kSampleFile);
}

TEST(InspectUsageTest, HelpSaysThatInspectingRunsTheModulesCode) {
  const ChildResult result = Inspect({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out.rfind("Usage: qor-inspect", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("Inspecting a module runs its code: its load code"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "");
}

std::string FileText(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
  // string, so callers see a failed comparison rather than an exception.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exit codes are written once, in the source's list; the guide's table
// and the manual page's section are held to it here, --help is made from it.
TEST(InspectUsageTest, TheExitCodesReadTheSameInTheGuideAndTheManualPage) {
  // Collects the guide's table lines whose first cell starts with a digit, which leaves out
  // headings and rulers. No other table in the guide may have such rows, or they would be compared
  // as exit codes. The size test guards line[2], and the cast is needed because isdigit is
  // undefined for negative values.
  std::vector<std::string> rows;
  for (const std::string& line : Lines(FileText(USING_GUIDE)))
    if (line.rfind("| ", 0) == 0 && line.size() > 2 &&
        std::isdigit(static_cast<unsigned char>(line[2])))
      rows.push_back(line);
  std::vector<std::string> expected;
  // Rebuilds each row as the guide must hold it: code, text, rank, then yes or no for cached.
  // Spacing and order count, since the lines are compared whole.
  for (const ExitCodeFacts& facts : kExitCodes)
    expected.push_back("| " + std::to_string(static_cast<int>(facts.code)) + " | " + facts.text +
                       " | " + std::to_string(facts.rank) + " | " + (facts.cached ? "yes" : "no") +
                       " |");
  EXPECT_EQ(rows, expected) << "docs/using.md's table of exit codes differs from ExitCodeList.h";

#ifdef QOR_INSPECT_MAN_PAGE
  const std::string page = FileText(QOR_INSPECT_MAN_PAGE);
  const std::size_t section = page.find("\n.SH \"EXIT STATUS\"\n");
  ASSERT_NE(section, std::string::npos);
  // In the matched text the words EXIT STATUS begin 6 characters in, after the newline, ".SH", the
  // space and the quote. Searching from 10 starts inside them and so cannot find this heading
  // again.
  EXPECT_EQ(page.find("EXIT STATUS", section + 10), std::string::npos) << "a second one";
  EXPECT_EQ(page.find("Exit status"), std::string::npos);
  // The search for the next heading starts one character on, or it would find this one. If the
  // section is the last, find gives npos, the length becomes huge, and substr stops at the end of
  // the page.
  const std::string exitStatus = page.substr(section, page.find("\n.SH ", section + 1) - section);
  // Each code must be a tagged paragraph with a line to itself. The newline behind the number
  // keeps a code such as 1 from matching the start of 10.
  for (const ExitCodeFacts& facts : kExitCodes)
    EXPECT_NE(exitStatus.find("\n.TP\n" + std::to_string(static_cast<int>(facts.code)) + "\n"),
              std::string::npos)
        << facts.name;
#endif
}

TEST(InspectUsageTest, VersionIsTheProjectsOnOneLine) {
  const ChildResult result = Inspect({"--version"});
  EXPECT_EQ(result.exitCode, 0);
  // The whole output is compared, so a second line or a missing newline at the end fails.
  EXPECT_EQ(result.out, "qor-inspect (Brenframe) " QOR_INSPECT_VERSION "\n");
  EXPECT_EQ(result.err, "");
}

// A runtime install has only lib<Name>.so.<major>, the SONAME; a
// development install also has lib<Name>.so, which comes first.
TEST(InspectSearchTest, AModuleIsAlsoFoundByItsSoname) {
  if (kNoSonames) GTEST_SKIP() << kNoSonames;
  const fs::path folder = fs::path(testing::TempDir()) / "inspect-runtime-install";
  // Cleared first, because the copy named libBrenmod.so that the end of this test makes would win
  // over the numbered ones on the next run.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : {"libBrenmod.so.1", "libBrenmod.so.3", "libBrenmod.so.1.0.0"})
    fs::copy_file(kBrenmodFile, folder / name);
  const std::string path = folder.string();
  // Starts the tool anew at each call, so the second call sees the file added in between.
  auto foundFile = [&path] {
    return InspectJson({"--module-path", path, "Brenmod"})
        .at("modules")
        .at(0)
        .at("file")
        .get<std::string>();
  };
  // Of the suffixes .1, .3 and .1.0.0 the highest major number is expected to win. Once the plain
  // libBrenmod.so exists, it is preferred to all of them.
  EXPECT_EQ(foundFile(), path + "/libBrenmod.so.3");
  fs::copy_file(kBrenmodFile, folder / "libBrenmod.so");
  EXPECT_EQ(foundFile(), path + "/libBrenmod.so");
}

// Without a module named, the tool lists those on the search path by what
// their files export; it loads none, or the fixtures that abort, exit or
// hang at load would end the listing.
TEST(InspectSearchTest, WithoutAModuleTheModulesOnTheSearchPathAreListed) {
  // No module is named, so the tool writes a document of another kind, marked "module-list", with
  // the search path in place of the inspection's tables.
  const JsonValue list = InspectJson({"--module-path", kFixtures});
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"document", "format", "searchPath", "modules",
                                                  "warnings", "summary"}));
  EXPECT_EQ(list.at("document").get<std::string>(), "module-list");
  EXPECT_EQ(list.at("searchPath"), JsonValue::array({kFixtures}));
  // Gathers the names in the order reported, which the check for sorting at the end needs, and
  // holds each file to the name it is listed under.
  std::vector<std::string> names;
  for (const JsonValue& module : list.at("modules")) {
    names.push_back(module.at("name").get<std::string>());
    EXPECT_EQ(module.at("file").get<std::string>(), LibraryFile(kFixtures, names.back()));
  }
  // Not CxxMarker (not its marker's name), DataMarker (an object),
  // ForeignMarker (its marker is its dependency's), MarkerProvider
  // (another's marker), NoMarker or NotALibrary.
  for (const char* name :
       {"Aborting", "DefinedModule", "Exiting", "FaultyLayoutServices", "Hanging", "InspectSample",
        "NoModuleObject", "Raising", "Talkative", "WrongMarker"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // Presence and absence are checked name by name instead of comparing the whole list, so adding a
  // fixture module does not break the test.
  for (const char* name :
       {"CxxMarker", "DataMarker", "ForeignMarker", "MarkerProvider", "NoMarker", "NotALibrary"})
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  const ChildResult text = Inspect({});
  EXPECT_EQ(text.exitCode, 0);
  // Here the output is compared whole, using the default search path. The build folder must
  // therefore hold Brenmod and no other module; a second one there would change both the list and
  // the count.
  EXPECT_EQ(text.out, "modules on the search path (" + TextPath(kBuildLibraries) +
                          "):\n    Brenmod  " + TextPath(kBrenmodFile) + "\n1 module\n");
}

}  // namespace
