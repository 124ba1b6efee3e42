// SPDX-License-Identifier: GPL-3.0-or-later
// The date parsers, the zone arithmetic and the feed date rule on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "feeds/feed_date.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorlane::CSilentDiagnostics silent;
  const quorlane::TimeValue iso = quorlane::ParseIsoDate(text, silent);
  const quorlane::TimeValue rfc = quorlane::ParseRfc822Date(text, silent);
  (void)quorlane::RfcZoneOffset(text);
  for (const quorlane::TimeValue t : {iso, rfc}) {
    if (t != 0 && quorlane::FormatTimestamp(t).empty()) std::abort();
  }
  // Every time value formats to the 19 characters of timestamp text, or to nothing.
  const std::string formatted = quorlane::FormatTimestamp(iso * 997 + rfc);
  if (!formatted.empty() && formatted.size() != 19) std::abort();
  const std::string converted = quorlane::ConvertFeedDate(text, silent);
  // The text as it came (a letter-less text), a timestamp, or no date at all.
  if (converted != text && !converted.empty() && converted.size() != 19) std::abort();
  return 0;
}
