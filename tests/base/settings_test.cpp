// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/settings.h"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(SettingsTest, EmptyProfileGivesTheCatalogueDefaults) {
  const CMemoryProfile profile;
  EXPECT_EQ(ReadSetting(profile, settings::kThreadNumber), 2);
  EXPECT_EQ(ReadSetting(profile, settings::kAutomatic), 0);
  EXPECT_EQ(ReadSetting(profile, settings::kDownPeriod), 10);
  EXPECT_EQ(ReadSetting(profile, settings::kRssMinLenEnable), 0);
  EXPECT_EQ(ReadSetting(profile, settings::kRssMinLenValue), 256);
  EXPECT_EQ(ReadSetting(profile, settings::kSelectTimeType), 2);
  EXPECT_EQ(ReadSetting(profile, settings::kFontSize), 2);
  EXPECT_EQ(ReadSetting(profile, settings::kLoadRemoteImages), 1);
  EXPECT_EQ(ReadSetting(profile, settings::kLeft), 0);
  EXPECT_EQ(ReadSetting(profile, settings::kTop), 0);
  EXPECT_EQ(ReadSetting(profile, settings::kWidth), 640);
  EXPECT_EQ(ReadSetting(profile, settings::kHeight), 480);
  EXPECT_EQ(ReadSetting(profile, settings::SplitterPanes(1)), "-1 150 -1 150");
  EXPECT_EQ(settings::SplitterPanes(0).name, "Panes_0");
  EXPECT_EQ(settings::TypedUrl(9).name, "url9");
  EXPECT_EQ(ReadSetting(profile, settings::ListView()), "");
}

TEST(SettingsTest, ValuesOfTheWrongKindReadAsTheDefault) {
  CMemoryProfile profile;
  profile.WriteString("Settings", "ThreadNumber", "5");
  EXPECT_EQ(ReadSetting(profile, settings::kThreadNumber), 2);
  profile.WriteInt("Settings", "TreeView", 3);
  EXPECT_EQ(ReadSetting(profile, settings::TreeView()), "");
}

TEST(SettingsTest, ValuesEditedOutOfLimitsReadAsTheNearestLimitOrAsTheDefaultChoice) {
  struct Case {
    const IntSetting& setting;
    int stored;
    int read;
  };
  const Case cases[] = {
      {settings::kThreadNumber, 999, 10}, {settings::kThreadNumber, 0, 1},
      {settings::kThreadNumber, 4, 4},    {settings::kDownPeriod, 1, 10},
      {settings::kAutomatic, 7, 1},       {settings::kRssMinLenValue, -5, 0},
      {settings::kSelectTimeType, 77, 2}, {settings::kSelectTimeType, -1, 2},
      {settings::kSelectTimeType, 4, 4},  {settings::kFontSize, 9, 2},
      {settings::kChannelsAtOnce, 0, 1},  {settings::kChannelsAtOnce, 17, 16},
      {settings::kChannelsAtOnce, 8, 8},
  };
  for (const Case& c : cases) {
    CMemoryProfile profile;
    WriteSetting(profile, c.setting, c.stored);
    EXPECT_EQ(ReadSetting(profile, c.setting), c.read) << c.setting.name << " " << c.stored;
  }
}

TEST(SettingsTest, LimitsAndLookUp) {
  struct Case {
    const IntSetting& setting;
    int value;
    bool inLimits;
  };
  // Both limits belong to the range: 10 threads pass and 11 do not.
  const Case cases[] = {
      {settings::kThreadNumber, 1, true},        {settings::kThreadNumber, 10, true},
      {settings::kThreadNumber, 11, false},      {settings::kDownPeriod, 9, false},
      {settings::kDownPeriod, 1000, true},       {settings::kRssMinLenValue, 65536, true},
      {settings::kRssMinLenValue, 65537, false}, {settings::kRssMinLenValue, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InLimits(c.setting, c.value), c.inLimits) << c.setting.name << c.value;
  ASSERT_NE(settings::FindIntSetting("threadnumber"), nullptr);
  EXPECT_EQ(settings::FindIntSetting("threadnumber")->name, "ThreadNumber");
  // Lookup ignores case but wants the full name; a mere beginning finds nothing.
  EXPECT_EQ(settings::FindIntSetting("Thread"), nullptr);
}

}  // namespace
}  // namespace quorlane
