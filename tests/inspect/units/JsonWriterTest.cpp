// JSON written as it goes, held to nlohmann's dump of the same document
// byte for byte: strings of any bytes, both layouts, and a module's report
// read back as it was written.

#include "JsonWriter.h"
#include "ReportJson.h"
#include "SampleReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

std::string Dumped(const Json& document, int indent) {
  return document.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string Escaped(const std::string& text) {
  std::string out;
  AppendJsonEscaped(out, text);
  return out;
}

TEST(JsonWriterTest, StringsAreEscapedAsNlohmannEscapesThem) {
  const std::string cases[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("\x00\x01\x1f\x7f", 4),
      "\b\t\n\f\r",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // two, three and four bytes
      "\xff\xfe",                                   // no lead byte at all
      "\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf",     // overlong forms
      "\xed\xa0\x80 \xed\x9f\xbf",                  // a surrogate, and the last before them
      "\xf4\x90\x80\x80 \xf4\x8f\xbf\xbf",          // past U+10FFFF, and U+10FFFF
      "\xe2\x82 \xe2 \xf0\x9f\x98",                 // cut short inside, then at the end
      "\xe2\x82",
      "\x80\xbf a \xc2",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::string dumped = Dumped(Json(text), -1);
    EXPECT_EQ('"' + Escaped(text) + '"', dumped);
  }
}

TEST(JsonWriterTest, RandomBytesAreEscapedAsNlohmannEscapesThem) {
  // Bytes drawn mostly from where UTF-8 has its edges.
  const unsigned char edges[] = {0x00, 0x1f, 0x20, '"',  '\\', 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed,
                                 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff, 'a'};
  std::mt19937 random(35);
  std::uniform_int_distribution<std::size_t> length(0, 12), pick(0, sizeof edges - 1);
  std::uniform_int_distribution<int> any(0, 255), which(0, 3);
  for (int round = 0; round < 20000; ++round) {
    std::string text(length(random), '\0');
    for (char& c : text)
      c = static_cast<char>(which(random) == 0 ? any(random) : edges[pick(random)]);
    ASSERT_EQ('"' + Escaped(text) + '"', Dumped(Json(text), -1)) << testing::PrintToString(text);
  }
}

// The document below, written member by member.
void WriteSample(JsonWriter& out) {
  out.BeginObject();
  out.Key("name");
  out.String("a\nb");
  out.Key("empty object");
  out.BeginObject();
  out.EndObject();
  out.Key("empty array");
  out.BeginArray();
  out.EndArray();
  out.Key("numbers");
  out.BeginArray();
  out.Integer(std::numeric_limits<std::int64_t>::min());
  out.Integer(-1);
  out.Unsigned(std::numeric_limits<std::uint64_t>::max());
  out.EndArray();
  out.Key("rows");
  out.BeginArray();
  out.BeginObject();
  out.Key("on");
  out.Bool(true);
  out.Key("off");
  out.Bool(false);
  out.Key("none");
  out.Null();
  out.EndObject();
  out.BeginArray();
  out.BeginArray();
  out.EndArray();
  out.EndArray();
  out.EndArray();
  out.EndObject();
}

const Json kSample = {
    {"name", "a\nb"},
    {"empty object", Json::object()},
    {"empty array", Json::array()},
    {"numbers",
     {std::numeric_limits<std::int64_t>::min(), -1, std::numeric_limits<std::uint64_t>::max()}},
    {"rows", {{{"on", true}, {"off", false}, {"none", nullptr}}, Json::array({Json::array()})}}};

TEST(JsonWriterTest, BothLayoutsAreNlohmannsFromAnyLevel) {
  for (const int indent : {-1, 0, 2, 4}) {
    SCOPED_TRACE(indent);
    std::string text;
    JsonWriter out(text, indent);
    WriteSample(out);
    EXPECT_EQ(text, Dumped(kSample, indent));
  }
  // Two levels in: each line but the first, which is the caller's, as deep
  // as a member of a member of the document would be.
  std::string nested;
  JsonWriter out(nested, 2, 2);
  WriteSample(out);
  const std::string whole = Dumped(Json{{"outer", {{"inner", kSample}}}}, 2);
  const std::string inner = whole.substr(whole.find("\"inner\": ") + 9);
  EXPECT_EQ(nested, inner.substr(0, inner.size() - std::string("\n  }\n}").size()));
}

TEST(JsonWriterTest, AModuleReportReadsBackAsItWasWritten) {
  for (const ModuleReport& report : SampleReports()) {
    SCOPED_TRACE(report.name);
    const std::string text = ModuleReportJson(report);
    const Json document = Json::parse(text);
    EXPECT_EQ(text, Dumped(document, -1));
    EXPECT_EQ(ModuleReportJson(report, 2), Dumped(document, 2));
    // Read back, it is the same report; the comparison is the run's to
    // make, and no reader's.
    ModuleReport read = document.get<ModuleReport>();
    read.comparison = report.comparison;
    EXPECT_EQ(ModuleReportJson(read), text);
  }
}

}  // namespace
