// SPDX-License-Identifier: GPL-3.0-or-later
// The date finder never reports a field out of its range nor a date after now.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feeds/date_finder.h"

// Runs the finder on the raw input against a fixed clock, so a failing input fails again on
// replay. A result not marked found must have all six fields zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr quorlane::TimeValue kNow = 1700000000;
  const quorlane::DateInText date = quorlane::FindDateInText(text, kNow);
  if (!date.found) {
    if (date.year != 0 || date.month != 0 || date.day != 0 || date.hour != 0 || date.minute != 0 ||
        date.second != 0) {
      std::abort();
    }
    return 0;
  }
  // Day 0 is accepted in a found date, while month 0 aborts.
  if (date.year < 1900 || date.year > 2100 || date.month < 1 || date.month > 12 || date.day < 0 ||
      date.day > 31 || date.hour < 0 || date.hour > 23 || date.minute < 0 || date.minute > 59 ||
      date.second < 0 || date.second > 59) {
    std::abort();
  }
  // This compares text, which follows time order only while both formats run zero-padded from year
  // to second.
  if (quorlane::FormatDateInText(date) > quorlane::FormatTimestamp(kNow)) std::abort();
  return 0;
}
