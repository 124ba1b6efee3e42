// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/settings.h"

#include <array>
#include <cstdio>

#include "base/ascii.h"

namespace quorlane {
namespace settings {

namespace {
constexpr std::array kIntSettings{
    kThreadNumber, kAutomatic,      kDownPeriod, kRssMinLenEnable,  kRssMinLenValue, kChannelsAtOnce,
    kKeepReadDays, kSelectTimeType, kFontSize,   kLoadRemoteImages, kNotifyNewNews,  kLeft,
    kTop,          kWidth,          kHeight};
}  // namespace

std::span<const IntSetting> IntSettings() { return kIntSettings; }

// The pointer refers to the static table, so it stays valid and the caller does not free it; null
// means no such name.
const IntSetting* FindIntSetting(std::string_view name) {
  for (const IntSetting& setting : kIntSettings) {
    if (EqualsNoCase(setting.name, name)) {
      return &setting;
    }
  }
  return nullptr;
}

StringSetting ListView() { return {std::string(kSettings), "ListView", ""}; }
StringSetting TreeView() { return {std::string(kSettings), "TreeView", ""}; }

// Level 2 gives the value name Panes_2; 32 bytes hold any int.
StringSetting SplitterPanes(int level) {
  char name[32];
  std::snprintf(name, sizeof name, "Panes_%d", level);
  return {"SplitterWnd", name, "-1 150 -1 150"};
}

StringSetting TypedUrl(int place) {
  char name[32];
  std::snprintf(name, sizeof name, "url%d", place);
  return {"TypedUrls", name, ""};
}

StringSetting SearchServiceKey() { return {"Search", "Service", "google"}; }
StringSetting HomePage() { return {std::string(kSettings), "HomePage", ""}; }
StringSetting ConvertTraditional() { return {std::string(kSettings), "ConvertTraditional", "off"}; }

}  // namespace settings

// An out-of-range value either becomes the default or moves to the nearer limit: with limits 1 to
// 10 and no fallback to the default, 50 reads as 10 and 0 as 1. The stored value is left as it
// was.
int ReadSetting(const Profile& profile, const IntSetting& setting) {
  const int value = profile.GetInt(setting.section, setting.name, setting.defaultValue);
  if (InLimits(setting, value)) return value;
  if (setting.outOfRange == IntSetting::OutOfRange::kDefault) return setting.defaultValue;
  return value < setting.minimum ? setting.minimum : setting.maximum;
}

std::string ReadSetting(const Profile& profile, const StringSetting& setting) {
  return profile.GetString(setting.section, setting.name, setting.defaultValue);
}

// Stores the value as given; the limits take effect in ReadSetting.
void WriteSetting(Profile& profile, const IntSetting& setting, int value) {
  profile.WriteInt(setting.section, setting.name, value);
}

void WriteSetting(Profile& profile, const StringSetting& setting, std::string_view value) {
  profile.WriteString(setting.section, setting.name, value);
}

bool InLimits(const IntSetting& setting, int value) {
  return value >= setting.minimum && value <= setting.maximum;
}

}  // namespace quorlane
