// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codepage.h"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(CodepageTest, TableHoldsEveryPairOfCodePage936) {
  int pairs = 0;
  for (uint32_t code = 0; code < 0x10000; ++code) {
    const int32_t u = GbCodeToUnicode(static_cast<uint16_t>(code));
    if (u < 0) continue;
    ++pairs;
    EXPECT_EQ(UnicodeToGbCode(static_cast<uint32_t>(u)), static_cast<int32_t>(code));
  }
  EXPECT_EQ(pairs, 24070);
  EXPECT_EQ(GbCodeToUnicode(0x80), 0x20AC);
  EXPECT_EQ(GbCodeToUnicode(0xFF), 0xF8F5);
  EXPECT_EQ(GbCodeToUnicode(0xD6D0), 0x4E2D);
  EXPECT_EQ(GbCodeToUnicode(0x81), -1);  // a lead byte alone
  EXPECT_EQ(UnicodeToGbCode(0x1F600), -1);
}

TEST(CodepageTest, Utf8ToGbStopsAtTheFirstInvalidSequence) {
  struct Case {
    std::string utf8;
    std::string gb;
  };
  const Case cases[] = {
      {"\xE4\xB8\xAD", "\xD6\xD0"},  // U+4E2D
      {"a\xFF"
       "b",
       "a"},  // invalid byte ends the text
      {"a\xF0\x9F\x98\x80"
       "b",
       "ab"},                                // U+1F600 has no code: no output
      {"\xE2\x82\xAC", "\x80"},              // euro sign is the single byte 0x80
      {"x\xC0\xAF", "x"},                    // overlong lead
      {"x\xE0\x80\xAF", "x"},                // overlong three-byte form
      {"x\xE4\xB8", "x"},                    // cut by the end of the text
      {"x\xF8\x88\x80\x80\x80y", "xy"},      // five-byte form: valid, unmapped
      {"x\xFC\x84\x80\x80\x80\x80y", "xy"},  // six-byte form
      {"x\xFC\x83\x80\x80\x80\x80y", "x"},   // overlong six-byte form
      {"x\xED\xA0\x80y", "xy"},              // a surrogate is a valid form without a code
      {"x\xF4\x90\x80\x80y", "xy"},          // beyond U+10FFFF, still a valid form
      {"x\xF0\x8F\xBF\xBFy", "x"},           // overlong four-byte form
      {"x\xE4\x41\xADy", "x"},               // a continuation byte is missing
      {"x\xFEy", "x"},
      {"x\x80y", "x"},  // continuation byte as lead
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToGb(c.utf8), c.gb) << c.utf8;
}

TEST(CodepageTest, GbToUtf8RoundTripsEveryMappedCodeAndReplacesTheRest) {
  for (uint32_t code = 0x8140; code < 0x10000; ++code) {
    const int32_t u = GbCodeToUnicode(static_cast<uint16_t>(code));
    if (u < 0) continue;
    const std::string gb{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    ASSERT_EQ(Utf8ToGb(GbToUtf8(gb)), gb) << std::hex << code;
  }
  EXPECT_EQ(GbToUtf8("\xD6\xD0\xCE\xC4"), "中文");
  EXPECT_EQ(GbToUtf8("a\xD6"), "a\xEF\xBF\xBD");       // cut pair
  EXPECT_EQ(GbToUtf8("\x81\x20z"), "\xEF\xBF\xBD z");  // bad trail byte is read on its own
  EXPECT_EQ(GbToUtf8("\x80\xFF"), "\xE2\x82\xAC\xEF\xA3\xB5");
}

// ASCII runs are copied in words of eight bytes: what stands around them must not depend on
// where a run begins or ends.
TEST(CodepageTest, ConversionsReadTheSameAroundAsciiRunsOfEveryLength) {
  for (size_t before = 0; before <= 17; ++before) {
    for (size_t after = 0; after <= 17; ++after) {
      const std::string head(before, 'h');
      const std::string tail(after, 't');
      EXPECT_EQ(Utf8ToGb(head + "\xE4\xB8\xAD" + tail), head + "\xD6\xD0" + tail);
      EXPECT_EQ(Utf8ToGb(head + "\xE2\x82\xAC" + tail + "\xE4\xB8\xAD"), head + "\x80" + tail + "\xD6\xD0");
      EXPECT_EQ(Utf8ToGb(head + "\xFF" + tail), head);
      EXPECT_EQ(Utf8ToGb(head + "\xE4\xB8"), head);
      EXPECT_EQ(GbToUtf8(head + "\xD6\xD0" + tail), head + "\xE4\xB8\xAD" + tail);
      EXPECT_EQ(GbToUtf8(head + "\x80" + tail + "\xD6"), head + "\xE2\x82\xAC" + tail + "\xEF\xBF\xBD");
      EXPECT_EQ(GbToUtf8(head + tail), head + tail);
    }
  }
  const std::string chinese(3000, '\xD6');
  EXPECT_EQ(GbToUtf8(chinese).size(), 1500u * 3);  // every pair D6 D6 is one character
}

TEST(CodepageTest, GbPrefixEndsOnAWholeCharacter) {
  const std::string text = "a\xD6\xD0\xCE\xC4";  // a, two characters
  EXPECT_EQ(GbPrefix(text, 5), text);
  EXPECT_EQ(GbPrefix(text, 4), "a\xD6\xD0");
  EXPECT_EQ(GbPrefix(text, 2), "a");
  EXPECT_EQ(GbPrefix(text, 0), "");
  EXPECT_EQ(GbPrefix("a\xD6", 9), "a\xD6");  // a cut character at the very end stays as it came
}

TEST(CodepageTest, FourByteSequencesAreCutFromGbText) {
  struct Case {
    std::string gb;
    std::string kept;
  };
  const Case cases[] = {
      {"a\x81\x30\x81\x30"
       "b",
       "ab"},
      {"\xD6\xD0\x81\x35\xF4\x37\xD6\xD0", "\xD6\xD0\xD6\xD0"},
      // A digit after a whole double-byte character starts nothing.
      {"\xD6\xD0"
       "1\xD6\xD0"
       "1",
       "\xD6\xD0"
       "1\xD6\xD0"
       "1"},
      // No whole four-byte sequence: every byte stays.
      {"\x81\x30"
       "a",
       "\x81\x30"
       "a"},
      {"\x81\x30\x81", "\x81\x30\x81"},
      {"\xD6", "\xD6"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutFourByteSequences(c.gb), c.kept) << c.gb;
}

TEST(CodepageTest, AppendsTheGbCodeOfACodePoint) {
  std::string out;
  for (uint32_t codePoint : {0x41u, 0x4E2Du, 0x20ACu, 0x1F600u, 0xE9u, 0x110000u})
    AppendGbCharacter(out, codePoint);
  EXPECT_EQ(out, "A\xD6\xD0\x80\xA8\xA6");
}

}  // namespace
}  // namespace quorlane
