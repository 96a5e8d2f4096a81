// qor-inspect --demo: the layout services run on the tool's sample
// documents, each call's result, out-parameter and report lines read back
// from the tool's text and JSON and held against what the services must
// give for each scene.

#include "InspectRun.h"
#include "InspectSystem.h"
#include "QORBaseUnknown_var.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One table of expected scenes serves two tests: the first walks the tool's JSON with it, the
// second rebuilds from it the text lines that the tool must print. Both go through scenes and
// calls by position, so the order of the rows is part of what is checked. A third test runs the
// demo on the faulty module named here, and holds its first scene against values written out in
// the test itself. Each test starts the tool afresh and shares only constant data with the others.
const std::string kFaultyFile = LibraryFile(ToolPath(FIXTURE_MODULE_DIR), "FaultyLayoutServices");

// The services' report line, the path as the build records it.
std::string Report(const std::string& kindAndMessage, const std::string& line) {
  // The line number comes as a string because its padding is part of the text: callers pass four
  // characters, such as "  54" or " 128". Report("ON POINTER : ", " 128") therefore has two spaces
  // before "[File:", one from the message and one from here, and ends in "QOR2DLLoadServices.cpp:
  // 128].<<".
  return ">> ASSERTION FAILED " + kindAndMessage +
         " [File: Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp:" + line + "].<<";
}

// One row of the table. Rows with four values leave raised null; a row whose result is null must
// set it, since both tests then use raised as a string.
struct ExpectedCall {
  std::string call;
  const char* result;  // the code's name; null when the call raises
  const char* out;     // "unchanged", "null" or a container; null when no out-parameter is passed
  std::vector<std::string> report;
  const char* raised = nullptr;  // the exception's type
};

// Scenes are matched by index and not looked up by name, so a scene added to the demo needs its
// row at the same place here.
struct ExpectedScene {
  const char* name;
  std::vector<ExpectedCall> calls;
};

// What the services must give on each scene of the demo. The drawing is a
// compound container with the members part (a part container) and layout
// (the 2D-layout container), and a feature in part.
const std::vector<ExpectedScene>& BrenmodScenes() {
  // Built on the first call and then shared, so both tests read the same rows through the returned
  // reference.
  static const std::vector<ExpectedScene> scenes = {
      {"drawing",
       {{"Get2DLAppliContFromCompound(compound, &out)", "S_OK", "layout", {}},
        {"Get2DLContFromApplicativeContext(feature, &out)", "S_OK", "layout", {}},
        // Found, and the container given back at once.
        {"Get2DLContFromApplicativeContext(feature, nullptr)", "S_OK", nullptr, {}},
        {"Is2DLContLoaded(feature)", "S_OK", nullptr, {}}}},
      {"unloaded-layout", {{"Is2DLContLoaded(feature)", "S_FALSE", nullptr, {}}}},
      {"clip-source-compound",
       {{"Get2DLAppliContFromCompound(compound, &out)", "E_FAIL", "unchanged", {}},
        {"Get2DLContFromApplicativeContext(feature, &out)", "S_FALSE", "null", {}},
        {"Is2DLContLoaded(feature)", "E_FAIL", nullptr, {}}}},
      {"clip-source-part",
       {{"Get2DLAppliContFromCompound(compound, &out)", "S_OK", "layout", {}},
        {"Get2DLContFromApplicativeContext(feature, &out)", "E_FAIL", "unchanged", {}},
        {"Is2DLContLoaded(feature)", "E_FAIL", nullptr, {}}}},
      {"no-layout",
       {{"Get2DLAppliContFromCompound(compound, &out)", "E_FAIL", "null", {}},
        {"Get2DLContFromApplicativeContext(feature, &out)", "S_FALSE", "null", {}},
        {"Is2DLContLoaded(feature)", "E_FAIL", nullptr, {}}}},
      {"outside-part",
       {{"Get2DLContFromApplicativeContext(feature, &out)", "S_OK", "layout", {}},
        // Reported, and the answer given all the same.
        {"Is2DLContLoaded(feature)",
         "S_OK",
         nullptr,
         {Report(": context is not in QORPrtCont", "  54")}}}},
      {"orphan-feature",
       {{"Get2DLContFromApplicativeContext(feature, &out)",
         "E_UNEXPECTED",
         "unchanged",
         {Report("ON POINTER : NULL handler", "  94")}},
        {"Is2DLContLoaded(feature)", nullptr, nullptr, {}, "QORNullHandleError"}}},
      {"refused-arguments",
       {{"Get2DLAppliContFromCompound(nullptr, &out)",
         "E_UNEXPECTED",
         "unchanged",
         {Report("ON POINTER : ", " 128")}},
        {"Get2DLAppliContFromCompound(compound, nullptr)",
         "E_UNEXPECTED",
         nullptr,
         {Report("ON POINTER : ", " 129")}},
        {"Get2DLContFromApplicativeContext(nullptr, &out)",
         "E_UNEXPECTED",
         "unchanged",
         {Report("ON POINTER : NULL handler", "  92")}},
        {"Get2DLContFromApplicativeContext(object, &out)",
         "E_UNEXPECTED",
         "unchanged",
         {Report("ON POINTER : NULL handler", "  92")}},
        {"Is2DLContLoaded(nullptr)", "E_UNEXPECTED", nullptr, {Report("ON POINTER : ", "  46")}},
        {"Is2DLContLoaded(object)",
         "E_UNEXPECTED",
         nullptr,
         {Report("ON POINTER : NULL handler", "  50")}}}},
  };
  return scenes;
}

// Gives the hexadecimal form that the JSON carries beside a result's name. A name missing from the
// table comes back as it is, so a row that uses a new code name fails against the JSON until its
// code is added here.
std::string CodeOf(const std::string& name) {
  static const std::map<std::string, std::string> codes = {{"S_OK", "0x00000000"},
                                                           {"S_FALSE", "0x00000001"},
                                                           {"E_FAIL", "0x80004005"},
                                                           {"E_UNEXPECTED", "0x8000FFFF"}};
  const auto found = codes.find(name);
  return found == codes.end() ? name : found->second;
}

// Taken from a freshly made exception, so the tests hold no copy of its wording. ExpectCall
// compares it for every row that raises, whatever type the row names, so such rows have to be
// about QORNullHandleError.
std::string NullHandleMessage() { return QORNullHandleError().what(); }

// Turns a JSON array into a vector so that one comparison covers count, order and text; an empty
// array equals a row's empty report.
std::vector<std::string> StringsOf(const JsonValue& array) {
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < array.size(); ++i) strings.push_back(array.at(i).get<std::string>());
  return strings;
}

// Holds one JSON call against its row. It uses EXPECT checks throughout, so after a mismatch the
// remaining parts are still compared, and the trace names the call they belong to.
void ExpectCall(const JsonValue& call, const ExpectedCall& expected) {
  SCOPED_TRACE(expected.call);
  // The whole list is compared, so a key added to the tool's JSON fails here until it is listed.
  EXPECT_EQ(Keys(call),
            (std::vector<std::string>{"call", "service", "argument", "outArgument", "result", "out",
                                      "exception", "report", "references"}));
  EXPECT_EQ(call.at("call").get<std::string>(), expected.call);
  // The call's parts, which make up the same text.
  std::string parts =
      call.at("service").get<std::string>() + "(" + call.at("argument").get<std::string>();
  // A service with one parameter has a null outArgument, while a null pointer passed for the
  // out-parameter is the text "nullptr". So "feature" and "nullptr" give "(feature, nullptr)", and
  // "feature" alone gives "(feature)".
  if (!call.at("outArgument").is_null()) parts += ", " + call.at("outArgument").get<std::string>();
  EXPECT_EQ(parts + ")", expected.call);
  // A call either returns or raises: whichever of result and exception does not apply must be null
  // in the JSON.
  if (expected.result) {
    EXPECT_EQ(call.at("result").at("name").get<std::string>(), expected.result);
    EXPECT_EQ(call.at("result").at("code").get<std::string>(), CodeOf(expected.result));
    EXPECT_TRUE(call.at("exception").is_null());
  } else {
    EXPECT_TRUE(call.at("result").is_null());
    EXPECT_EQ(call.at("exception").at("type").get<std::string>(), expected.raised);
    EXPECT_EQ(call.at("exception").at("what").get<std::string>(), NullHandleMessage());
  }
  // A null pointer becomes the empty string, which lets the branches below compare text without
  // touching a null.
  const std::string out = expected.out ? expected.out : "";
  if (out.empty()) {
    EXPECT_TRUE(call.at("out").is_null());
  } else if (out == "unchanged" || out == "null") {
    // Both states come with a null container, so only the state tells an out-parameter left alone
    // from one set to null.
    EXPECT_EQ(call.at("out").at("state").get<std::string>(), out);
    EXPECT_TRUE(call.at("out").at("container").is_null());
  } else {
    EXPECT_EQ(call.at("out").at("state").get<std::string>(), "container");
    EXPECT_EQ(call.at("out").at("container").get<std::string>(), out);
  }
  EXPECT_EQ(StringsOf(call.at("report")), expected.report);
  // Asked of each row, those that fail or raise included: no call on these scenes may leave a
  // reference count changed.
  EXPECT_TRUE(call.at("references").at("balanced").get<bool>());
  EXPECT_EQ(call.at("references").at("changed").size(), 0u);
}

TEST(InspectDemoTest, JsonGivesEachServiceResultOutParameterAndReportLines) {
  const JsonValue demo = InspectJson({"--demo"});
  EXPECT_EQ(Keys(demo), (std::vector<std::string>{"document", "format", "module", "output",
                                                  "scenes", "soundness"}));
  EXPECT_TRUE(demo.at("soundness").at("sound").get<bool>());
  EXPECT_EQ(demo.at("document").get<std::string>(), "demo");
  EXPECT_EQ(demo.at("format").get<long long>(), 2);
  EXPECT_EQ(demo.at("module").at("name").get<std::string>(), "Brenmod");
  EXPECT_EQ(demo.at("module").at("file").get<std::string>(), kBrenmodFile);

  const std::vector<ExpectedScene>& expected = BrenmodScenes();
  // ASSERT stops the test here, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(demo.at("scenes").size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const JsonValue& scene = demo.at("scenes").at(s);
    SCOPED_TRACE(expected[s].name);
    EXPECT_EQ(Keys(scene), (std::vector<std::string>{"name", "description", "calls"}));
    EXPECT_EQ(scene.at("name").get<std::string>(), expected[s].name);
    // The description is free wording, so it only has to be there.
    EXPECT_NE(scene.at("description").get<std::string>(), "");
    ASSERT_EQ(scene.at("calls").size(), expected[s].calls.size());
    for (std::size_t c = 0; c < expected[s].calls.size(); ++c)
      ExpectCall(scene.at("calls").at(c), expected[s].calls[c]);
  }
}

// Every line of the text accounted for: a heading, then per scene a blank
// line, its name and description, its calls, and under each call, indented,
// exactly the lines that the call wrote.
TEST(InspectDemoTest, TextShowsEachCallWithItsReportLinesIndentedUnderIt) {
  const ChildResult result = Inspect({"--demo"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The services' report lines belong under their calls on standard output, so nothing may be left
  // on standard error.
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0], "layout services of Brenmod: " + TextPath(kBrenmodFile));

  // The scenes begin at the third line, after the heading and the line that follows it.
  std::size_t at = 2;
  // Past the last line this gives "(end)" and stays where it is, so output that is too short fails
  // as a readable mismatch and not as a read out of bounds.
  const auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : "(end)"; };
  for (const ExpectedScene& scene : BrenmodScenes()) {
    SCOPED_TRACE(scene.name);
    EXPECT_EQ(next(), "");
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(next().rfind(std::string(scene.name) + ": ", 0), 0u);
    for (const ExpectedCall& call : scene.calls) {
      std::string line = "  " + call.call;
      if (call.result)
        line += std::string(" -> ") + call.result;
      else
        line += std::string(" raised ") + call.raised + " (" + NullHandleMessage() + ")";
      if (call.out) line += std::string(", out: ") + call.out;
      EXPECT_EQ(next(), line);
      for (const std::string& report : call.report) EXPECT_EQ(next(), "    " + report);
    }
  }
  // Missing lines have already failed as "(end)"; this catches lines left over after the last
  // expected one.
  EXPECT_EQ(at, lines.size()) << "more lines than calls and reports:\n" << result.out;
}

// A module whose services misbehave: the demo shows what they did, codes
// without a name in hexadecimal, references that a call kept or gave back,
// an exception, and output however it was written, while its own output
// stays well-formed.
TEST(InspectDemoTest, ShowsMisbehavingServicesAsTheyAre) {
  const JsonValue demo = InspectJson({"--demo", "--file", kFaultyFile});
  EXPECT_EQ(demo.at("module").at("name").get<std::string>(), "FaultyLayoutServices");
  const JsonValue& calls = demo.at("scenes").at(0).at("calls");
  ASSERT_EQ(calls.size(), 4u);

  const JsonValue& compound = calls.at(0);
  // With no name known for the code, the name field repeats the hexadecimal code.
  EXPECT_EQ(compound.at("result").at("name").get<std::string>(), "0x80004001");
  EXPECT_EQ(compound.at("result").at("code").get<std::string>(), "0x80004001");
  EXPECT_EQ(compound.at("out").at("container").get<std::string>(), "compound");
  EXPECT_EQ(StringsOf(compound.at("report")), std::vector<std::string>{"looked at a compound"});
  EXPECT_FALSE(compound.at("references").at("balanced").get<bool>());
  ASSERT_EQ(compound.at("references").at("changed").size(), 1u);
  const JsonValue& kept = compound.at("references").at("changed").at(0);
  EXPECT_EQ(kept.at("component").get<std::string>(), "compound");
  EXPECT_EQ(kept.at("before").get<long long>(), 1);
  EXPECT_EQ(kept.at("after").get<long long>(), 2);

  const JsonValue& context = calls.at(1);
  EXPECT_TRUE(context.at("result").is_null());
  EXPECT_EQ(context.at("exception").at("type").get<std::string>(), "std::exception");
  EXPECT_EQ(context.at("exception").at("what").get<std::string>(),
            "no context lookup in this module");
  EXPECT_EQ(context.at("out").at("state").get<std::string>(), "unchanged");

  const JsonValue& loadState = calls.at(3);
  EXPECT_EQ(loadState.at("result").at("name").get<std::string>(), "0x00000007");
  EXPECT_EQ(StringsOf(loadState.at("report")), std::vector<std::string>{"raw line"});
  ASSERT_EQ(loadState.at("references").at("changed").size(), 1u);
  // The count starts at 2 because the first call on this scene left compound at 2: the components
  // live on from call to call, and this call gives back the extra reference.
  EXPECT_EQ(loadState.at("references").at("changed").at(0).at("before").get<long long>(), 2);
  EXPECT_EQ(loadState.at("references").at("changed").at(0).at("after").get<long long>(), 1);

  const ChildResult text = Inspect({"--demo", "--file", kFaultyFile});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_GE(lines.size(), 11u) << text.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 11),
            (std::vector<std::string>{
                "  Get2DLAppliContFromCompound(compound, &out) -> 0x80004001, out: compound; "
                "references changed: compound 1 -> 2",
                "    looked at a compound",
                "  Get2DLContFromApplicativeContext(feature, &out) raised std::exception (no "
                "context lookup in this module), out: unchanged",
                "  Get2DLContFromApplicativeContext(feature, nullptr) raised std::exception (no "
                "context lookup in this module)",
                "  Is2DLContLoaded(feature) -> 0x00000007; references changed: compound 2 -> 1",
                "    raw line", ""}))
      << text.out;
}

}  // namespace
