// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/profile.h"
#include "core/runtime/store_result.h"

// What a user may choose for one channel: its own refresh period, and whether its Traditional
// Chinese is read as Simplified. A channel that chooses nothing follows the settings
// ("DownPeriod", "ConvertTraditional"). Texts in and out are GB2312 or ASCII.
namespace quorlane {

struct ChannelsAccess;

// A channel's own period, in minutes, is at least this.
inline constexpr int kShortestChannelPeriod = 1;

// The conversions as settings and quorlane-cli name them, "off" first; t2s reads the common
// standard, tw2s and hk2s also the Taiwan and Hong Kong variants, tw2sp Taiwan's words besides.
inline constexpr std::array<std::string_view, 5> kConversionNames = {"off", "t2s", "tw2s", "tw2sp", "hk2s"};
bool IsConversionName(std::string_view name);

struct ChannelOptions {
  std::optional<int> period;              // minutes; none: the "DownPeriod" setting
  std::optional<std::string> conversion;  // one of kConversionNames; none: "ConvertTraditional"

  bool operator==(const ChannelOptions&) const = default;
};

// The options a channel follows: its own where it chose, else the settings'.
struct EffectiveOptions {
  int period = 0;
  std::string conversion;
};
EffectiveOptions EffectiveChannelOptions(const ChannelOptions& own, const Profile& profile);

enum class OptionsStatus {
  kSaved,
  kBadPeriod,      // shorter than kShortestChannelPeriod
  kBadConversion,  // not one of kConversionNames
  kNoChannel,      // no channel has the address
  kStoreFailed,    // a statement failed (message says why)
};
struct [[nodiscard]] OptionsResult {
  OptionsStatus status = OptionsStatus::kSaved;
  std::string message;  // for kStoreFailed
};
// One line for the user about options that were not saved.
std::string DescribeOptionsFailure(const OptionsResult& result);

// The options the channel of url chose (nothing chosen for an unknown address).
StoreRead<ChannelOptions> ReadChannelOptions(const ChannelsAccess& channels, std::string_view url);
// Replaces what the channel of url chose. CVelloraApp::SetChannelOptions also tells the
// scheduler.
OptionsResult WriteChannelOptions(const ChannelsAccess& channels, std::string_view url,
                                  const ChannelOptions& options);

}  // namespace quorlane
