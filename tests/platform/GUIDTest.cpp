/*
 * Checks how identifiers are read from text and written back. Parsing accepts hex digits in either
 * case, with or without braces; formatting gives capitals without braces. Refused text must return
 * false and leave the caller's identifier unchanged.
 */
#include "GUID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GUIDTest, ParsesAndFormatsTheTextualForm) {
  GUID id{};
  ASSERT_TRUE(QORParseGUID("039aae6c-B66A-412C-bdbd-60271A5EB7B9", id));
  EXPECT_EQ(id.Data1, 0x039AAE6Cu);
  EXPECT_EQ(id.Data2, 0xB66Au);
  EXPECT_EQ(id.Data3, 0x412Cu);
  // Data4 takes the last two groups byte by byte, BDBD and then 60271A5EB7B9, in the order
  // written.
  const std::uint8_t tail[8] = {0xBD, 0xBD, 0x60, 0x27, 0x1A, 0x5E, 0xB7, 0xB9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(id.Data4[i], tail[i]) << i;

  // The extra character is for the terminating null, which EXPECT_STREQ relies on.
  char text[QORGUIDTextLength + 1];
  QORFormatGUID(id, text);
  EXPECT_STREQ(text, "039AAE6C-B66A-412C-BDBD-60271A5EB7B9");

  // Every hex digit, in both cases.
  GUID digits{};
  ASSERT_TRUE(QORParseGUID("abcdef01-ABCD-EF01-2345-6789abcdefAB", digits));
  EXPECT_EQ(digits,
            (GUID{0xABCDEF01, 0xABCD, 0xEF01, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB}}));

  GUID braced{};
  ASSERT_TRUE(QORParseGUID("{039AAE6C-B66A-412C-BDBD-60271A5EB7B9}", braced));
  EXPECT_EQ(braced, id);
}

TEST(GUIDTest, RejectsMalformedTextAndLeavesTheResultAlone) {
  const char* const malformed[] = {
      nullptr,
      "",
      "039AAE6C-B66A-412C-BDBD-60271A5EB7B",    // one digit short
      "039AAE6C-B66A-412C-BDBD-60271A5EB7B90",  // one digit more
      "039AAE6C_B66A-412C-BDBD-60271A5EB7B9",   // wrong separator, each of the four
      "039AAE6C-B66A_412C-BDBD-60271A5EB7B9",
      "039AAE6C-B66A-412C_BDBD-60271A5EB7B9",
      "039AAE6C-B66A-412C-BDBD_60271A5EB7B9",
      "039AAE6C-B66A-412C-BDBG-60271A5EB7B9",    // not a hex digit
      "{039AAE6C-B66A-412C-BDBD-60271A5EB7B9",   // unclosed brace
      "{039AAE6C-B66A-412C-BDBD-60271A5EB7B9)",  // closed by another character
      "039AAE6CB-66A-412C-BDBD-60271A5EB7B9",    // separator misplaced
  };
  for (const char* text : malformed) {
    // Eleven different non-zero values, so a parser that stored some fields before it found the
    // error would be caught. In the unclosed brace case, for example, all the digits are good.
    GUID id{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const GUID before = id;
    EXPECT_FALSE(QORParseGUID(text, id)) << (text ? text : "(null)");
    EXPECT_EQ(id, before);
  }
}

}  // namespace
