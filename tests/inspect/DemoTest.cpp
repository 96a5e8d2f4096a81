// qor-inspect --demo: the layout services run on the tool's sample
// documents, each call's result, out-parameter and report lines read back
// from the tool's text and JSON and held against what the services must
// give for each scene.

#include "InspectRun.h"
#include "QORBaseUnknown_var.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBrenmodFile =
    fs::path(BUILD_LIBRARY_DIR).lexically_normal().string() + "/libBrenmod.so";
const std::string kFaultyFile = std::string(FIXTURE_MODULE_DIR) + "/libFaultyLayoutServices.so";

// The services' report line, the path as the build records it.
std::string Report(const std::string& kindAndMessage, const std::string& line) {
  return ">> ASSERTION FAILED " + kindAndMessage +
         " [File: Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp:" + line + "].<<";
}

struct ExpectedCall {
  std::string call;
  const char* result;  // the code's name; null when the call raises
  const char* out;     // "unchanged", "null" or a container; null when no out-parameter is passed
  std::vector<std::string> report;
  const char* raised = nullptr;  // the exception's type
};

struct ExpectedScene {
  const char* name;
  std::vector<ExpectedCall> calls;
};

// What the services must give on each scene of the demo. The drawing is a
// compound container with the members part (a part container) and layout
// (the 2D-layout container), and a feature in part.
const std::vector<ExpectedScene>& BrenmodScenes() {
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

std::string CodeOf(const std::string& name) {
  static const std::map<std::string, std::string> codes = {{"S_OK", "0x00000000"},
                                                           {"S_FALSE", "0x00000001"},
                                                           {"E_FAIL", "0x80004005"},
                                                           {"E_UNEXPECTED", "0x8000FFFF"}};
  const auto found = codes.find(name);
  return found == codes.end() ? name : found->second;
}

std::string NullHandleMessage() { return QORNullHandleError().what(); }

std::vector<std::string> StringsOf(const JsonValue& array) {
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < array.Size(); ++i) strings.push_back(array[i].String());
  return strings;
}

void ExpectCall(const JsonValue& call, const ExpectedCall& expected) {
  SCOPED_TRACE(expected.call);
  EXPECT_EQ(call.Keys(),
            (std::vector<std::string>{"call", "service", "argument", "outArgument", "result", "out",
                                      "exception", "report", "references"}));
  EXPECT_EQ(call["call"].String(), expected.call);
  // The call's parts, which make up the same text.
  std::string parts = call["service"].String() + "(" + call["argument"].String();
  if (!call["outArgument"].IsNull()) parts += ", " + call["outArgument"].String();
  EXPECT_EQ(parts + ")", expected.call);
  if (expected.result) {
    EXPECT_EQ(call["result"]["name"].String(), expected.result);
    EXPECT_EQ(call["result"]["code"].String(), CodeOf(expected.result));
    EXPECT_TRUE(call["exception"].IsNull());
  } else {
    EXPECT_TRUE(call["result"].IsNull());
    EXPECT_EQ(call["exception"]["type"].String(), expected.raised);
    EXPECT_EQ(call["exception"]["what"].String(), NullHandleMessage());
  }
  const std::string out = expected.out ? expected.out : "";
  if (out.empty()) {
    EXPECT_TRUE(call["out"].IsNull());
  } else if (out == "unchanged" || out == "null") {
    EXPECT_EQ(call["out"]["state"].String(), out);
    EXPECT_TRUE(call["out"]["container"].IsNull());
  } else {
    EXPECT_EQ(call["out"]["state"].String(), "container");
    EXPECT_EQ(call["out"]["container"].String(), out);
  }
  EXPECT_EQ(StringsOf(call["report"]), expected.report);
  EXPECT_TRUE(call["references"]["balanced"].Bool());
  EXPECT_EQ(call["references"]["changed"].Size(), 0u);
}

TEST(InspectDemoTest, JsonGivesEachServiceResultOutParameterAndReportLines) {
  const JsonValue demo = InspectJson({"--demo"});
  EXPECT_EQ(demo.Keys(), (std::vector<std::string>{"format", "module", "scenes"}));
  EXPECT_EQ(demo["format"].Integer(), 1);
  EXPECT_EQ(demo["module"]["name"].String(), "Brenmod");
  EXPECT_EQ(demo["module"]["file"].String(), kBrenmodFile);

  const std::vector<ExpectedScene>& expected = BrenmodScenes();
  ASSERT_EQ(demo["scenes"].Size(), expected.size());
  for (std::size_t s = 0; s < expected.size(); ++s) {
    const JsonValue& scene = demo["scenes"][s];
    SCOPED_TRACE(expected[s].name);
    EXPECT_EQ(scene.Keys(), (std::vector<std::string>{"name", "description", "calls"}));
    EXPECT_EQ(scene["name"].String(), expected[s].name);
    EXPECT_NE(scene["description"].String(), "");
    ASSERT_EQ(scene["calls"].Size(), expected[s].calls.size());
    for (std::size_t c = 0; c < expected[s].calls.size(); ++c)
      ExpectCall(scene["calls"][c], expected[s].calls[c]);
  }
}

// Every line of the text accounted for: a heading, then per scene a blank
// line, its name and description, its calls, and under each call, indented,
// exactly the lines that the call wrote.
TEST(InspectDemoTest, TextShowsEachCallWithItsReportLinesIndentedUnderIt) {
  const ChildResult result = Inspect({"--demo"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0], "layout services of Brenmod: " + kBrenmodFile);

  std::size_t at = 2;
  const auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : "(end)"; };
  for (const ExpectedScene& scene : BrenmodScenes()) {
    SCOPED_TRACE(scene.name);
    EXPECT_EQ(next(), "");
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
  EXPECT_EQ(at, lines.size()) << "more lines than calls and reports:\n" << result.out;
}

// A module whose services misbehave: the demo shows what they did, codes
// without a name in hexadecimal, references that a call kept or gave back,
// an exception, and output however it was written, while its own output
// stays well-formed.
TEST(InspectDemoTest, ShowsMisbehavingServicesAsTheyAre) {
  const JsonValue demo = InspectJson({"--demo", "--file", kFaultyFile});
  EXPECT_EQ(demo["module"]["name"].String(), "FaultyLayoutServices");
  const JsonValue& calls = demo["scenes"][0]["calls"];
  ASSERT_EQ(calls.Size(), 4u);

  const JsonValue& compound = calls[0];
  EXPECT_EQ(compound["result"]["name"].String(), "0x80004001");
  EXPECT_EQ(compound["result"]["code"].String(), "0x80004001");
  EXPECT_EQ(compound["out"]["container"].String(), "compound");
  EXPECT_EQ(StringsOf(compound["report"]), std::vector<std::string>{"looked at a compound"});
  EXPECT_FALSE(compound["references"]["balanced"].Bool());
  ASSERT_EQ(compound["references"]["changed"].Size(), 1u);
  const JsonValue& kept = compound["references"]["changed"][0];
  EXPECT_EQ(kept["component"].String(), "compound");
  EXPECT_EQ(kept["before"].Integer(), 1);
  EXPECT_EQ(kept["after"].Integer(), 2);

  const JsonValue& context = calls[1];
  EXPECT_TRUE(context["result"].IsNull());
  EXPECT_EQ(context["exception"]["type"].String(), "std::exception");
  EXPECT_EQ(context["exception"]["what"].String(), "no context lookup in this module");
  EXPECT_EQ(context["out"]["state"].String(), "unchanged");

  const JsonValue& loadState = calls[3];
  EXPECT_EQ(loadState["result"]["name"].String(), "0x00000007");
  EXPECT_EQ(StringsOf(loadState["report"]), std::vector<std::string>{"raw line"});
  ASSERT_EQ(loadState["references"]["changed"].Size(), 1u);
  EXPECT_EQ(loadState["references"]["changed"][0]["before"].Integer(), 2);
  EXPECT_EQ(loadState["references"]["changed"][0]["after"].Integer(), 1);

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
