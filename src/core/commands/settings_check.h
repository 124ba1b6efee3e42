// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"

namespace quorlane {

// A number as the settings dialog reads an edit: its leading digits (after an optional
// sign); a text without leading digits counts as 0.
int LeadingNumber(std::string_view text);

// A whole number typed by the user: an optional sign and decimal digits, white space around it
// allowed; nothing for any other text or a number outside int.
std::optional<int> WholeNumber(std::string_view text);

// The settings dialog's tests of the download settings, in its order; each failing test gives
// its message (GB2312). The thread count and the period are both tested, then the length.
std::vector<std::string> CheckDownloadSettings(int threads, int period, int length);

// The message for a value outside one setting's limits, nothing when it is within them.
// The three download values give the dialog's own messages.
std::optional<std::string> CheckSetting(const IntSetting& setting, int value);

}  // namespace quorlane
