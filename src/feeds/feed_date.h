// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/diagnostics.h"

namespace quorlane {

// Seconds since 1970-01-01 00:00:00 UTC; 64 bits wide so that no date a parser can match
// overflows. The parsers return 0 for failure.
using TimeValue = int64_t;

TimeValue CurrentTimeValue();

// ISO 8601 ("dc:date") and RFC 822 ("pubDate") dates. A failure writes one diagnostic line.
TimeValue ParseIsoDate(std::string_view text, DiagnosticsSink& diagnostics = DefaultDiagnostics());
TimeValue ParseRfc822Date(std::string_view text, DiagnosticsSink& diagnostics = DefaultDiagnostics());

// Seconds east of UTC of an RFC 822 zone: a signed hhmm number or a zone name.
int64_t RfcZoneOffset(std::string_view rest);

// The local time of value as "%04d-%02d-%02d %02d:%02d:%02d" (always 19 characters); empty
// when the platform cannot convert it or its year is outside 1 to 9999.
std::string FormatTimestamp(TimeValue value);

// A feed item's date as timestamp text. A text without a letter stays unchanged when it begins
// with "YYYY-MM-DD"; a date that cannot be read gives an empty text: no date.
std::string ConvertFeedDate(std::string_view text, DiagnosticsSink& diagnostics = DefaultDiagnostics());
// The same rule read by the strptime formats alone. ConvertFeedDate reads the common RFC 822 and
// ISO 8601 forms directly and must agree with this on every text, diagnostics included.
std::string ConvertFeedDateByFormats(std::string_view text, DiagnosticsSink& diagnostics);

}  // namespace quorlane
