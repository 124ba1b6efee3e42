// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/profile.h"

namespace quorlane {

// One integer value of the settings catalogue. Limits are those the settings dialog (and
// quorlane-cli) accept; a value edited by hand outside them is read as the nearest limit, or,
// for a choice out of a list, as the default.
struct IntSetting {
  enum class OutOfRange { kNearestLimit, kDefault };
  std::string_view section;
  std::string_view name;
  int defaultValue;
  int minimum;
  int maximum;
  OutOfRange outOfRange = OutOfRange::kNearestLimit;
};

struct StringSetting {
  std::string section;
  std::string name;
  std::string defaultValue;
};

namespace settings {

inline constexpr std::string_view kSettings = "Settings";
inline constexpr std::string_view kPosition = "Position";

inline constexpr int kNoLimit = 0x7fffffff;

// Download behaviour (the settings dialog).
inline constexpr IntSetting kThreadNumber{kSettings, "ThreadNumber", 2, 1, 10};
inline constexpr IntSetting kAutomatic{kSettings, "Automatic", 0, 0, 1};
inline constexpr IntSetting kDownPeriod{kSettings, "DownPeriod", 10, 10, kNoLimit};
inline constexpr IntSetting kRssMinLenEnable{kSettings, "RssMinLenEnable", 0, 0, 1};
inline constexpr IntSetting kRssMinLenValue{kSettings, "RssMinLenValue", 256, 0, 65536};
// Channels the scheduler may hand over in one tick while workers are free; 1 hands over one
// at a time, each after everything the one before caused has ended.
inline constexpr IntSetting kChannelsAtOnce{kSettings, "ChannelsAtOnce", 1, 1, 16};
// Read news that carries no star is removed this many days after its publication, at start and
// after each refresh cycle; 0 keeps it for ever.
inline constexpr IntSetting kKeepReadDays{kSettings, "KeepReadDays", 0, 0, 36500};
// View state.
inline constexpr IntSetting kSelectTimeType{
    kSettings, "SelectTimeType", 2, 0, 4, IntSetting::OutOfRange::kDefault};
inline constexpr IntSetting kFontSize{kSettings, "FontSize", 2, 0, 4, IntSetting::OutOfRange::kDefault};
// 1: item pages load their pictures from the network; 0: only after a click on "载入图片".
inline constexpr IntSetting kLoadRemoteImages{kSettings, "LoadRemoteImages", 1, 0, 1};
// 1: a desktop notification tells of news a refresh stored while the window was not in front.
inline constexpr IntSetting kNotifyNewNews{kSettings, "NotifyNewNews", 1, 0, 1};
inline constexpr IntSetting kLeft{kPosition, "Left", 0, -kNoLimit, kNoLimit};
inline constexpr IntSetting kTop{kPosition, "Top", 0, -kNoLimit, kNoLimit};
inline constexpr IntSetting kWidth{kPosition, "Width", 640, 0, kNoLimit};
inline constexpr IntSetting kHeight{kPosition, "Height", 480, 0, kNoLimit};

// Every integer value, in catalogue order.
std::span<const IntSetting> IntSettings();
// Looks an integer value up by its name (ASCII case ignored); null when there is none.
const IntSetting* FindIntSetting(std::string_view name);

// Column layouts of the two report controls.
StringSetting ListView();
StringSetting TreeView();
// Hidden pane and pane sizes of splitter level 0 (outer) or 1 (inner).
StringSetting SplitterPanes(int level);
// Place 0 to 9 of the typed address history of the OPML open dialog.
StringSetting TypedUrl(int place);

// The web search service of the form under every composed page, by its key ("none" for no
// form; the services are the core's).
StringSetting SearchServiceKey();
// The product home page shown by the home page command; empty shows the About page.
StringSetting HomePage();
// How a channel that chose no conversion of Traditional Chinese converts: "off", "t2s", "tw2s",
// "tw2sp" or "hk2s" (the core's names; anything else reads as "off").
StringSetting ConvertTraditional();

// The feed server account ("greader" or "ttrss", its API address, the user name); empty: none.
// Its password is kept by the secret service, never here.
inline StringSetting SyncKind() { return {"Sync", "Kind", ""}; }
inline StringSetting SyncAddress() { return {"Sync", "Address", ""}; }
inline StringSetting SyncUser() { return {"Sync", "User", ""}; }

}  // namespace settings

// The stored value within the setting's limits (see IntSetting).
int ReadSetting(const Profile& profile, const IntSetting& setting);
std::string ReadSetting(const Profile& profile, const StringSetting& setting);
void WriteSetting(Profile& profile, const IntSetting& setting, int value);
void WriteSetting(Profile& profile, const StringSetting& setting, std::string_view value);
bool InLimits(const IntSetting& setting, int value);

}  // namespace quorlane
