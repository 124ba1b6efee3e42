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

// The local time of value as "%04d-%02d-%02d %02d:%02d:%02d"; empty when the platform
// cannot convert it.
std::string FormatTimestamp(TimeValue value);

// A feed item's date as timestamp text, or the text unchanged when it holds no letter or
// neither parser reads it.
std::string ConvertFeedDate(std::string_view text, DiagnosticsSink& diagnostics = DefaultDiagnostics());

}  // namespace quorlane
