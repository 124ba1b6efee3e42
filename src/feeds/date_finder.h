// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "feeds/feed_date.h"

namespace quorlane {

// A date and time read from a page's visible text; all zero when none was found.
struct DateInText {
  bool found = false;
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The fields as timestamp text.
std::string FormatDateInText(const DateInText& date);

// Fits the numbers of the visible text (markup skipped) into a date and time. The last
// 128 bytes are never looked at; a date later than now counts as none.
DateInText FindDateInText(std::string_view text, TimeValue now);
inline DateInText FindDateInText(std::string_view text) { return FindDateInText(text, CurrentTimeValue()); }

}  // namespace quorlane
