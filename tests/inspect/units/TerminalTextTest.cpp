// IsTerminalText against what TerminalText leaves as it is: every byte
// sequence, safe or not, at every place of a text, so that the fast path
// over plain runs and the exact path around it agree byte for byte.

#include "ReportOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether TerminalText shows `text` as it is, its line feeds and
// backslashes (which it would escape) aside.
bool ShownAsItIs(const std::string& text) {
  std::string plain;
  for (const char c : text)
    if (c != '\n' && c != '\\') plain += c;
  return TerminalText(plain) == plain;
}

TEST(TerminalTextTest, IsTerminalTextAgreesWithTerminalTextAtEveryPlace) {
  const std::vector<std::string> sequences = {
      "\n",
      "\\",
      std::string(1, '\0'),
      "\t",
      "\r",
      "\x0b",
      "\x1b",
      "\x1f",
      " ",
      "~",
      "\x7f",
      "\x80",
      "\xc2\x80",
      "\xc2\x9f",
      "\xc2\xa0",
      "\xc3\xa9",
      "\xe2\x82\xac",
      "\xed\xa0\x80",
      "\xef\xbf\xbd",
      "\xf0\x9f\x98\x80",
      "\xf4\x90\x80\x80",
      "\xc2",
      "\xe2\x82",
      "\xff",
  };
  const std::string line(40, 'a');
  for (const std::string& sequence : sequences)
    for (std::size_t at = 0; at + sequence.size() <= line.size(); ++at) {
      std::string text = line;
      text.replace(at, sequence.size(), sequence);
      // Also cut short just after it, where a sequence may be cut.
      for (const std::string& checked : {text, text.substr(0, at + sequence.size())}) {
        SCOPED_TRACE(testing::PrintToString(checked));
        EXPECT_EQ(IsTerminalText(checked), ShownAsItIs(checked));
      }
    }
  EXPECT_TRUE(IsTerminalText(""));
  EXPECT_TRUE(IsTerminalText(std::string(1000, 'x') + "\n" + std::string(33, 'y') + "\n"));
  EXPECT_FALSE(IsTerminalText(std::string(1000, 'x') + "\x1b[2J"));
}

}  // namespace
