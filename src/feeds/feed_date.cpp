// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/feed_date.h"

#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

#include "base/ascii.h"

namespace quorlane {

namespace {

// The C locale, for month names whatever locale the process runs under.
class CLocaleHandle {
 public:
  CLocaleHandle() : locale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {}
  ~CLocaleHandle() {
    if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
  }
  CLocaleHandle(const CLocaleHandle&) = delete;
  CLocaleHandle& operator=(const CLocaleHandle&) = delete;
  locale_t Get() const { return locale_; }

 private:
  locale_t locale_;
};

// Matches text against a strptime format from an all-zero record; nullptr on a mismatch.
const char* Match(const char* text, const char* format, std::tm& fields) {
  static const CLocaleHandle cLocale;
  fields = std::tm{};
  if (cLocale.Get() == static_cast<locale_t>(nullptr)) return nullptr;
  return strptime_l(text, format, &fields, cLocale.Get());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The local time of value, when it falls in the years 1 to 9999 that timestamp text can write.
bool ToLocal(TimeValue value, std::tm& local) {
  if (value < std::numeric_limits<std::time_t>::min() || value > std::numeric_limits<std::time_t>::max()) {
    return false;
  }
  const auto t = static_cast<std::time_t>(value);
  if (localtime_r(&t, &local) == nullptr) return false;
  const int64_t year = int64_t{local.tm_year} + 1900;
  return year >= 1 && year <= 9999;
}

// "%04d-%02d-%02d %02d:%02d:%02d" of a local time that ToLocal gave.
std::string FormatLocal(const std::tm& local) {
  std::string text = "0000-00-00 00:00:00";
  const auto put = [&text](size_t at, int value, int width) {
    for (int k = width - 1; k >= 0; --k, value /= 10)
      text[at + static_cast<size_t>(k)] = static_cast<char>('0' + value % 10);
  };
  put(0, local.tm_year + 1900, 4);
  put(5, local.tm_mon + 1, 2);
  put(8, local.tm_mday, 2);
  put(11, local.tm_hour, 2);
  put(14, local.tm_min, 2);
  put(17, local.tm_sec, 2);
  return text;
}

// "YYYY-MM-DD" at the start of text: the form that timestamp text begins with.
bool StartsWithTimestampDate(std::string_view text) {
  static constexpr std::string_view kForm = "dddd-dd-dd";
  if (text.size() < kForm.size()) return false;
  for (size_t i = 0; i < kForm.size(); ++i) {
    if (kForm[i] == 'd' ? !IsDigit(text[i]) : text[i] != kForm[i]) return false;
  }
  return true;
}

// The fields as a wall-clock time at offset seconds east of UTC, and its local time. Out-of-range
// days and seconds carry over as the C library's conversions do.
TimeValue Instant(const std::tm& fields, int64_t offset, DiagnosticsSink& diagnostics, std::tm& local) {
  const int64_t days =
      DaysFromCivil(int64_t{fields.tm_year} + 1900, int64_t{fields.tm_mon} + 1, fields.tm_mday);
  const TimeValue value =
      days * 86400 + int64_t{fields.tm_hour} * 3600 + int64_t{fields.tm_min} * 60 + fields.tm_sec - offset;
  if (!ToLocal(value, local)) {
    Diagnose(diagnostics, "internal error! time conversion error! mktime failed!\n");
    return 0;
  }
  return value;
}

char At(std::string_view text, size_t i) { return i < text.size() ? text[i] : '\0'; }

size_t SkipSpaces(std::string_view text, size_t i) {
  while (IsSpace(At(text, i))) ++i;
  return i;
}

int TwoDigits(std::string_view text, size_t i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); }

// hhmm as a signed decimal number, converted to seconds with the sign of n.
int64_t HhmmSeconds(int64_t n) { return (n % 100) * 60 + (n / 100) * 3600; }

// The direct readers of the common forms below take a text only where the strptime formats
// would take it with the same fields; anything else they leave to the formats.

// Two digits at i that a numeric directive with the range lo to hi takes whole: strptime reads
// a second digit only while the first times ten stays within hi.
bool TwoDigitField(std::string_view text, size_t& i, int lo, int hi, int& value) {
  if (!IsDigit(At(text, i)) || !IsDigit(At(text, i + 1)) || (text[i] - '0') * 10 > hi) return false;
  value = TwoDigits(text, i);
  if (value < lo || value > hi) return false;
  i += 2;
  return true;
}

size_t DigitRun(std::string_view text, size_t i) {
  size_t n = 0;
  while (IsDigit(At(text, i + n))) ++n;
  return n;
}

// "%t%Y-%m-%dT%H:%M%t" with four digits of year and two of everything else.
bool ReadCommonIso(std::string_view text, std::tm& fields, size_t& end) {
  size_t i = SkipSpaces(text, 0);
  if (DigitRun(text, i) != 4 || At(text, i + 4) != '-') return false;
  const int year = TwoDigits(text, i) * 100 + TwoDigits(text, i + 2);
  i += 5;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  if (!TwoDigitField(text, i, 1, 12, month) || At(text, i++) != '-') return false;
  if (!TwoDigitField(text, i, 1, 31, day) || At(text, i++) != 'T') return false;
  if (!TwoDigitField(text, i, 0, 23, hour) || At(text, i++) != ':') return false;
  if (!TwoDigitField(text, i, 0, 59, minute)) return false;
  fields = std::tm{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  end = SkipSpaces(text, i);
  return true;
}

// Both ISO formats begin with "%t%Y-": without up to four digits and a '-' neither matches.
bool CannotBeIso(std::string_view text) {
  const size_t i = SkipSpaces(text, 0);
  const size_t digits = std::min<size_t>(DigitRun(text, i), 4);
  return digits == 0 || At(text, i + digits) != '-';
}

// A three-letter month name in any case, not followed by a letter (a longer name is left to
// the formats); -1 otherwise.
int MonthAbbreviation(std::string_view text, size_t i) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (IsAsciiLetter(At(text, i + 3))) return -1;
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kMonths[m];
    if (AsciiLower(At(text, i)) == name[0] && AsciiLower(At(text, i + 1)) == name[1] &&
        AsciiLower(At(text, i + 2)) == name[2]) {
      return m;
    }
  }
  return -1;
}

// "%d %b %y %T" and "%d %b %Y %T" with a year of two or four digits and two-digit times.
bool ReadCommonRfc822(std::string_view text, std::tm& fields, size_t& end) {
  size_t i = SkipSpaces(text, 0);
  int day = 0;
  if (IsDigit(At(text, i)) && !IsDigit(At(text, i + 1))) {
    day = text[i++] - '0';
    if (day == 0) return false;
  } else if (!TwoDigitField(text, i, 1, 31, day)) {
    return false;
  }
  i = SkipSpaces(text, i);
  const int month = MonthAbbreviation(text, i);
  if (month < 0) return false;
  i = SkipSpaces(text, i + 3);
  const size_t digits = DigitRun(text, i);
  if ((digits != 2 && digits != 4) || !IsSpace(At(text, i + digits))) return false;
  int year = digits == 2 ? TwoDigits(text, i) : TwoDigits(text, i) * 100 + TwoDigits(text, i + 2);
  if (digits == 2) year += year >= 69 ? 1900 : 2000;
  i = SkipSpaces(text, i + digits);
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!TwoDigitField(text, i, 0, 23, hour) || At(text, i++) != ':') return false;
  if (!TwoDigitField(text, i, 0, 59, minute) || At(text, i++) != ':') return false;
  if (!TwoDigitField(text, i, 0, 61, second)) return false;
  fields = std::tm{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  end = i;
  return true;
}

enum class Reading { kCommonFormsFirst, kFormatsOnly };

TimeValue IsoInstant(std::string_view text, Reading reading, DiagnosticsSink& diagnostics, std::tm& local) {
  text = text.substr(0, text.find('\0'));
  std::tm fields{};
  size_t at = 0;
  bool withTime = true;
  if (reading == Reading::kFormatsOnly || !ReadCommonIso(text, fields, at)) {
    const bool mayMatch = reading == Reading::kFormatsOnly || !CannotBeIso(text);
    const std::string copy(mayMatch ? text : std::string_view());
    const char* p = mayMatch ? Match(copy.c_str(), "%t%Y-%m-%dT%H:%M%t", fields) : nullptr;
    if (p != nullptr) {
      at = static_cast<size_t>(p - copy.c_str());
    } else if (mayMatch && Match(copy.c_str(), "%t%Y-%m-%d", fields) != nullptr) {
      withTime = false;
    } else {
      Diagnose(diagnostics, "Invalid ISO8601 date format! Ignoring <dc:date> information!\n");
      return 0;
    }
  }
  int64_t offset = 0;
  if (withTime) {
    if (At(text, at) == ':') ++at;
    if (IsDigit(At(text, at))) {
      if (IsDigit(At(text, at + 1))) {
        fields.tm_sec = TwoDigits(text, at);
        at += 2;
      } else {
        fields.tm_sec = text[at++] - '0';
      }
    }
    const char sign = At(text, at);
    if ((sign == '+' || sign == '-') && IsDigit(At(text, at + 1)) && IsDigit(At(text, at + 2))) {
      int64_t seconds = int64_t{TwoDigits(text, at + 1)} * 3600;
      size_t m = at + 3;
      if (At(text, m) == ':') ++m;
      if (IsDigit(At(text, m)) && IsDigit(At(text, m + 1))) seconds += int64_t{TwoDigits(text, m)} * 60;
      offset = sign == '-' ? -seconds : seconds;
    }
  }
  return Instant(fields, offset, diagnostics, local);
}

TimeValue RfcInstant(std::string_view text, Reading reading, DiagnosticsSink& diagnostics, std::tm& local) {
  text = text.substr(0, text.find('\0'));
  const size_t comma = text.find(',');
  const std::string_view rest = comma == std::string_view::npos ? text : text.substr(comma + 1);
  std::tm fields{};
  size_t at = 0;
  if (reading == Reading::kFormatsOnly || !ReadCommonRfc822(rest, fields, at)) {
    const std::string copy(rest);
    const char* p = Match(copy.c_str(), "%d %b %y %T", fields);
    if (p == nullptr) p = Match(copy.c_str(), "%d %b %Y %T", fields);
    // RFC 822 makes the seconds optional; a time without them is not followed by more of a time.
    for (const char* format : {"%d %b %y %H:%M", "%d %b %Y %H:%M"}) {
      if (p != nullptr) break;
      p = Match(copy.c_str(), format, fields);
      if (p != nullptr && *p == ':') p = nullptr;
    }
    if (p == nullptr) {
      Diagnose(diagnostics, "Invalid RFC822 date format! Ignoring date information!\n");
      return 0;
    }
    at = static_cast<size_t>(p - copy.c_str());
  }
  return Instant(fields, RfcZoneOffset(rest.substr(SkipSpaces(rest, at))), diagnostics, local);
}

std::string Convert(std::string_view text, Reading reading, DiagnosticsSink& diagnostics) {
  bool hasLetter = false;
  for (char c : text) hasLetter = hasLetter || IsAsciiLetter(c);
  // Texts are compared as timestamps: one that does not begin like one would sort anywhere.
  if (!hasLetter) return StartsWithTimestampDate(text) ? std::string(text) : std::string();
  std::tm local;
  TimeValue t = IsoInstant(text, reading, diagnostics, local);
  if (t == 0) t = RfcInstant(text, reading, diagnostics, local);
  if (t == 0) return {};
  return FormatLocal(local);
}

}  // namespace

TimeValue CurrentTimeValue() { return static_cast<TimeValue>(std::time(nullptr)); }

TimeValue ParseIsoDate(std::string_view text, DiagnosticsSink& diagnostics) {
  std::tm local;
  return IsoInstant(text, Reading::kCommonFormsFirst, diagnostics, local);
}

int64_t RfcZoneOffset(std::string_view rest) {
  struct Zone {
    std::string_view name;
    int value;
  };
  static constexpr Zone kZones[] = {{"UT", 0},     {"GMT", 0},    {"EST", -500}, {"EDT", -400}, {"CST", -600},
                                    {"CDT", -500}, {"MST", -700}, {"MDT", -600}, {"PST", -800}, {"PDT", -700},
                                    {"Z", 0},      {"A", -100},   {"M", -1200},  {"N", 100},    {"Y", 1200}};
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    // As atoi reads it, but clamped to the range of a 32-bit number instead of overflowing.
    int64_t n = 0;
    for (size_t i = 1; i < rest.size() && IsDigit(rest[i]); ++i) {
      n = std::min<int64_t>(n * 10 + (rest[i] - '0'), std::numeric_limits<int32_t>::max());
    }
    return HhmmSeconds(rest[0] == '-' ? -n : n);
  }
  if (!rest.empty() && rest[0] == '(') rest.remove_prefix(1);
  for (const Zone& zone : kZones) {
    if (rest.substr(0, zone.name.size()) == zone.name) return HhmmSeconds(zone.value);
  }
  return 0;
}

TimeValue ParseRfc822Date(std::string_view text, DiagnosticsSink& diagnostics) {
  std::tm local;
  return RfcInstant(text, Reading::kCommonFormsFirst, diagnostics, local);
}

std::string FormatTimestamp(TimeValue value) {
  std::tm local;
  return ToLocal(value, local) ? FormatLocal(local) : std::string();
}

std::string ConvertFeedDate(std::string_view text, DiagnosticsSink& diagnostics) {
  return Convert(text, Reading::kCommonFormsFirst, diagnostics);
}

std::string ConvertFeedDateByFormats(std::string_view text, DiagnosticsSink& diagnostics) {
  return Convert(text, Reading::kFormatsOnly, diagnostics);
}

}  // namespace quorlane
