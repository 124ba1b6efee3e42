// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/profile.h"
#include "feeds/charset.h"
#include "feeds/traditional_chinese.h"
#include "store/database.h"

// What the runtime does with Traditional Chinese: the conversion a channel's documents take on
// their way to GB2312, and the hint a channel that converts nothing gets when its news is
// mostly Traditional.
namespace quorlane {

// The channel's own conversion, else the "ConvertTraditional" setting's; none for "off".
std::optional<ChineseConversion> ChannelConversion(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                                                   const Profile& profile, std::string_view url);
// The rewrite of a conversion (none: no rewrite).
Utf8Rewrite ConversionRewrite(std::optional<ChineseConversion> conversion);

// Added to the result of a channel whose stored news is mostly Traditional.
inline constexpr std::string_view kTraditionalHint = ", mostly Traditional Chinese: try --convert t2s";

// Whether the last items that a refresh of the channel stored (stored of them) are mostly
// Traditional; a few of them, and the start of each text, are enough to tell.
bool LastStoredMostlyTraditional(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::string_view url,
                                 int stored);

}  // namespace quorlane
