// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/settings_check.h"

#include <gtest/gtest.h>

#include "base/codepage.h"

namespace quorlane {
namespace {

// Exercises the limits on the download settings and the two ways of reading a number from typed
// text. The checks return their messages in the GB encoding, so this helper converts a whole list
// to UTF-8, keeping its order, to compare with the literals here.
std::vector<std::string> Utf8(const std::vector<std::string>& gb) {
  std::vector<std::string> out;
  for (const auto& m : gb) out.push_back(GbToUtf8(m));
  return out;
}

TEST(SettingsCheckTest, DialogMessagesInTheirOrder) {
  // Both faults are reported in one call, threads before period: 11 is over 10, and 5 is under 10.
  EXPECT_EQ(Utf8(CheckDownloadSettings(11, 5, 256)),
            (std::vector<std::string>{"线程允许的最大数目为 10。", "下载周期至少为 10 分钟。"}));
  // Text without leading digits reads as 0, which then fails the lower limit of one thread. The
  // length 65536 still passes; 65537 below is the first refused.
  EXPECT_EQ(Utf8(CheckDownloadSettings(LeadingNumber("abc"), 10, 65536)),
            (std::vector<std::string>{"至少需要 1 个线程。"}));
  EXPECT_EQ(Utf8(CheckDownloadSettings(2, 10, 65537)),
            (std::vector<std::string>{"聚合文章长度限制必须在 0 和 65536 之间。"}));
  EXPECT_TRUE(CheckDownloadSettings(10, 10, 0).empty());
}

TEST(SettingsCheckTest, LeadingDigitsCount) {
  EXPECT_EQ(LeadingNumber("12abc"), 12);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("-3"), -3);
  // A number too large for an int stops at the largest int instead of wrapping round.
  EXPECT_EQ(LeadingNumber("99999999999"), 0x7fffffff);
}

TEST(SettingsCheckTest, AWholeNumberIsDigitsAndNothingElse) {
  // An empty optional means the text is no number. Spaces around it and one sign are accepted.
  // Unlike LeadingNumber, an overflowing value is refused rather than clamped.
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"12", 12},
      {" 7 ", 7},
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"12abc", {}},
      {"abc", {}},
      {"yes", {}},
      {"", {}},
      {"1.5", {}},
      {"--1", {}},
      {"+-1", {}},
      {"99999999999", {}},
      {"2147483647", 2147483647},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(WholeNumber(text), value) << text;
}

TEST(SettingsCheckTest, EachSettingByItsLimits) {
  // An allowed value gives an empty optional, so the result is dereferenced just where a message
  // is expected.
  EXPECT_EQ(GbToUtf8(*CheckSetting(settings::kThreadNumber, 0)), "至少需要 1 个线程。");
  EXPECT_FALSE(CheckSetting(settings::kDownPeriod, 10));
  EXPECT_EQ(*CheckSetting(settings::kSelectTimeType, 5), "SelectTimeType must be between 0 and 4.");
  EXPECT_FALSE(CheckSetting(settings::kAutomatic, 1));
}

}  // namespace
}  // namespace quorlane
