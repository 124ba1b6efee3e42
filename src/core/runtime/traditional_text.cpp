// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/traditional_text.h"

#include <algorithm>

#include "core/commands/channel_options.h"
#include "store/channel_options_table.h"
#include "store/statements.h"

namespace quorlane {

namespace {

// Finds the Chinese conversion that applies to a channel, wraps it as a text rewrite, and samples
// newly stored items to tell whether they are mostly Traditional. The sample is capped in items
// and in text length, so a large refresh costs no more to measure than one of twenty items.
constexpr int kItemsMeasured = 20;
constexpr int kTextBytesMeasured = 4096;

}  // namespace

std::optional<ChineseConversion> ChannelConversion(const HeldLock<DatabaseLock>& held,
                                                   Ovalith::Database& channels, const Profile& profile,
                                                   std::string_view url) {
  // Without a stored row these defaults go on to EffectiveChannelOptions, which settles them
  // against the profile.
  ChannelOptions own;
  if (std::optional<ChannelOptionsRow> row = SelectChannelOptions(held, channels, url))
    own = {row->period, std::move(row->conversion)};
  return ChineseConversionNamed(EffectiveChannelOptions(own, profile).conversion);
}

Utf8Rewrite ConversionRewrite(std::optional<ChineseConversion> conversion) {
  if (!conversion) return {};
  return [conversion = *conversion](std::string_view utf8) { return ToSimplified(utf8, conversion); };
}

bool LastStoredMostlyTraditional(const HeldLock<DatabaseLock>& held, Ovalith::Database& news,
                                 std::string_view url, int stored) {
  if (stored <= 0) return false;
  TraditionalShare share;
  // With 3 items stored 3 texts are asked for, with 50 only 20.
  for (const std::string& text :
       SelectLastStoredTexts(held, news, url, std::min(stored, kItemsMeasured), kTextBytesMeasured)) {
    share += MeasureTraditional(text);
  }
  return IsMostlyTraditional(share);
}

}  // namespace quorlane
