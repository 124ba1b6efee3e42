#include "feeds/feed_date.h"

#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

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

// "YYYY-MM-DD" at the start of text: the form that timestamp text begins with.
bool StartsWithTimestampDate(std::string_view text) {
  static constexpr std::string_view kForm = "dddd-dd-dd";
  if (text.size() < kForm.size()) return false;
  for (size_t i = 0; i < kForm.size(); ++i) {
    if (kForm[i] == 'd' ? !IsDigit(text[i]) : text[i] != kForm[i]) return false;
  }
  return true;
}

// The fields as a wall-clock time at offset seconds east of UTC. Out-of-range days and
// seconds carry over as the C library's conversions do.
TimeValue Instant(const std::tm& fields, int64_t offset, DiagnosticsSink& diagnostics) {
  const int64_t days =
      DaysFromCivil(int64_t{fields.tm_year} + 1900, int64_t{fields.tm_mon} + 1, fields.tm_mday);
  const TimeValue value =
      days * 86400 + int64_t{fields.tm_hour} * 3600 + int64_t{fields.tm_min} * 60 + fields.tm_sec - offset;
  std::tm local;
  if (!ToLocal(value, local)) {
    Diagnose(diagnostics, "internal error! time conversion error! mktime failed!\n");
    return 0;
  }
  return value;
}

int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// hhmm as a signed decimal number, converted to seconds with the sign of n.
int64_t HhmmSeconds(int64_t n) { return (n % 100) * 60 + (n / 100) * 3600; }

}  // namespace

TimeValue CurrentTimeValue() { return static_cast<TimeValue>(std::time(nullptr)); }

TimeValue ParseIsoDate(std::string_view text, DiagnosticsSink& diagnostics) {
  const std::string copy(text.substr(0, text.find('\0')));
  std::tm fields;
  int64_t offset = 0;
  if (const char* p = Match(copy.c_str(), "%t%Y-%m-%dT%H:%M%t", fields)) {
    if (*p == ':') ++p;
    if (IsDigit(p[0])) {
      if (IsDigit(p[1])) {
        fields.tm_sec = TwoDigits(p);
        p += 2;
      } else {
        fields.tm_sec = p[0] - '0';
        ++p;
      }
    }
    if ((*p == '+' || *p == '-') && IsDigit(p[1]) && IsDigit(p[2])) {
      int64_t seconds = int64_t{TwoDigits(p + 1)} * 3600;
      const char* m = p + 3;
      if (*m == ':') ++m;
      if (IsDigit(m[0]) && IsDigit(m[1])) seconds += int64_t{TwoDigits(m)} * 60;
      offset = *p == '-' ? -seconds : seconds;
    }
  } else if (Match(copy.c_str(), "%t%Y-%m-%d", fields) == nullptr) {
    Diagnose(diagnostics, "Invalid ISO8601 date format! Ignoring <dc:date> information!\n");
    return 0;
  }
  return Instant(fields, offset, diagnostics);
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
  text = text.substr(0, text.find('\0'));
  const size_t comma = text.find(',');
  const std::string copy(comma == std::string_view::npos ? text : text.substr(comma + 1));
  std::tm fields;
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
  while (IsSpace(*p)) ++p;
  return Instant(fields, RfcZoneOffset(p), diagnostics);
}

std::string FormatTimestamp(TimeValue value) {
  std::tm local;
  if (!ToLocal(value, local)) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

std::string ConvertFeedDate(std::string_view text, DiagnosticsSink& diagnostics) {
  bool hasLetter = false;
  for (char c : text) hasLetter = hasLetter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // Texts are compared as timestamps: one that does not begin like one would sort anywhere.
  if (!hasLetter) return StartsWithTimestampDate(text) ? std::string(text) : std::string();
  TimeValue t = ParseIsoDate(text, diagnostics);
  if (t == 0) t = ParseRfc822Date(text, diagnostics);
  if (t == 0) return {};
  return FormatTimestamp(t);
}

}  // namespace quorlane
