// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/settings_text.h"

#include <array>

#include "base/settings.h"
#include "core/commands/channel_options.h"

namespace quorlane::cli {

namespace {

// Builds the plain text of the settings listing from two fixed tables that pair a setting with its
// explanation. SettingsListing writes the behaviour table, then the conversion setting, then a
// headed block for the window, with AddLines turning table entries into lines. The tables hold
// references, so the settings they name must outlive them.
struct SettingMeaning {
  const IntSetting& setting;
  const char* meaning;
};

const std::array<SettingMeaning, 8> kBehaviour = {{
    {settings::kThreadNumber, "downloads at a time (1 to 10)"},
    {settings::kAutomatic, "refresh by itself every DownPeriod minutes (0 no, 1 yes)"},
    {settings::kDownPeriod, "minutes between automatic refreshes (10 or more)"},
    {settings::kRssMinLenEnable, "fetch the article page of a short feed item (0 no, 1 yes)"},
    {settings::kRssMinLenValue, "bytes below which a feed item is short (0 to 65536)"},
    {settings::kChannelsAtOnce, "channels a refresh starts at a time, within ThreadNumber (1 to 16)"},
    {settings::kSelectTimeType,
     "time window of the news list (0 1 hour, 1 6 hours, 2 1 day, 3 7 days, 4 1 year)"},
    {settings::kFontSize, "text size of the display (0 largest to 4 smallest)"},
}};

const std::array<SettingMeaning, 4> kWindow = {{
    {settings::kLeft, "left edge, pixels"},
    {settings::kTop, "top edge, pixels"},
    {settings::kWidth, "width, pixels"},
    {settings::kHeight, "height, pixels"},
}};

// Appends one line per entry in table order: name, tab, value as ReadSetting gives it, tab,
// meaning.
void AddLines(std::string& text, const Profile& profile, std::span<const SettingMeaning> meanings) {
  for (const SettingMeaning& entry : meanings) {
    text += std::string(entry.setting.name) + "\t" + std::to_string(ReadSetting(profile, entry.setting)) +
            "\t" + entry.meaning + "\n";
  }
}

}  // namespace

std::string SettingsListing(const Profile& profile) {
  std::string text;
  AddLines(text, profile, kBehaviour);
  // This value is text, so it does not fit the integer tables. Passing empty channel options
  // yields what applies to a channel without a choice of its own.
  text +=
      settings::ConvertTraditional().name + "\t" + EffectiveChannelOptions({}, profile).conversion +
      "\tTraditional Chinese stored as Simplified for channels that chose nothing (off, t2s, tw2s, tw2sp, "
      "hk2s)\n";
  text += "\nWindow of the desktop program (it keeps these itself):\n";
  AddLines(text, profile, kWindow);
  return text;
}

}  // namespace quorlane::cli
