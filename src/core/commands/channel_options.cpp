// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/channel_options.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/settings.h"
#include "core/commands/channels_access.h"
#include "store/channel_options_table.h"
#include "store/statements.h"

namespace quorlane {

// The match is exact and case-sensitive, so "T2S" and an empty text are both refused.
bool IsConversionName(std::string_view name) {
  return std::find(kConversionNames.begin(), kConversionNames.end(), name) != kConversionNames.end();
}

// Period and conversion are resolved separately: a channel with a period of 30 and no conversion
// keeps its 30 and takes the conversion from the settings.
EffectiveOptions EffectiveChannelOptions(const ChannelOptions& own, const Profile& profile) {
  EffectiveOptions effective;
  effective.period = own.period.value_or(ReadSetting(profile, settings::kDownPeriod));
  effective.conversion = own.conversion.value_or(ReadSetting(profile, settings::ConvertTraditional()));
  // A name outside the list, whether it came from the channel or from the setting, falls back to
  // the first entry, "off". Reordering kConversionNames would therefore change this fallback.
  if (!IsConversionName(effective.conversion)) effective.conversion = kConversionNames.front();
  return effective;
}

std::string DescribeOptionsFailure(const OptionsResult& result) {
  switch (result.status) {
    case OptionsStatus::kSaved:
      return {};
    case OptionsStatus::kBadPeriod:
      return "a channel's period is a whole number of minutes, " + std::to_string(kShortestChannelPeriod) +
             " or more";
    case OptionsStatus::kBadConversion:
      return "the conversion is one of off, t2s, tw2s, tw2sp and hk2s";
    case OptionsStatus::kNoChannel:
      return "no such channel";
    case OptionsStatus::kStoreFailed:
      return Utf8ToGb(result.message);
  }
  return {};
}

StoreRead<ChannelOptions> ReadChannelOptions(const ChannelsAccess& channels, std::string_view url) {
  StoreRead<ChannelOptions> read;
  try {
    CLockGuard guard(channels.lock);
    // No row leaves both options unset and records no error, so an unknown address reads the same
    // as a channel that chose nothing.
    if (std::optional<ChannelOptionsRow> row = SelectChannelOptions(guard, channels.database, url)) {
      read.value = {row->period, std::move(row->conversion)};
    }
  } catch (const Ovalith::SQLException& e) {
    // The guard went out of scope with the try block, so the failure is recorded after the lock is
    // released.
    read.store.error = channels.failures.Record(e);
  }
  return read;
}

OptionsResult WriteChannelOptions(const ChannelsAccess& channels, std::string_view url,
                                  const ChannelOptions& options) {
  // Both checks run before the lock is taken. An unset option passes, since it means following the
  // settings; a period of 0 is refused and 1 is accepted.
  if (options.period && *options.period < kShortestChannelPeriod) return {OptionsStatus::kBadPeriod, {}};
  if (options.conversion && !IsConversionName(*options.conversion))
    return {OptionsStatus::kBadConversion, {}};
  try {
    CLockGuard guard(channels.lock);
    std::vector<ChannelRow> rows;
    SelectChannelNames(guard, channels.database, rows);
    // The lookup and the save share one guard, so no other holder of the lock can remove the
    // channel between them.
    if (std::none_of(rows.begin(), rows.end(), [&](const ChannelRow& row) { return row.url == url; }))
      return {OptionsStatus::kNoChannel, {}};
    // Both options are handed over together, so a caller changing only the period must also pass
    // the conversion the channel already has.
    SaveChannelOptions(guard, channels.database, {std::string(url), options.period, options.conversion});
  } catch (const Ovalith::SQLException& e) {
    return {OptionsStatus::kStoreFailed, channels.failures.Record(e)};
  }
  return {};
}

}  // namespace quorlane
