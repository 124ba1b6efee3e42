// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/gb_like.h"

#include <sqlite3.h>

#include "base/ascii.h"

namespace quorlane {

namespace {

// Length of the character at i: two bytes for a lead byte with a byte after it, else one.
size_t CharLength(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
}

bool SameChar(std::string_view a, size_t i, size_t aLength, std::string_view b, size_t j, size_t bLength) {
  if (aLength != bLength) return false;
  if (aLength == 1) return AsciiLower(a[i]) == AsciiLower(b[j]);
  return a[i] == b[j] && a[i + 1] == b[j + 1];
}

void LikeFunction(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const int patternBytes = sqlite3_value_bytes(values[0]);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
  const int textBytes = sqlite3_value_bytes(values[1]);
  if (pattern == nullptr || text == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  sqlite3_result_int(
      context,
      GbLikeMatch({pattern, static_cast<size_t>(patternBytes)}, {text, static_cast<size_t>(textBytes)}) ? 1
                                                                                                        : 0);
}

}  // namespace

bool GbLikeMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0;
  size_t t = 0;
  // Where to go on after the last '%': its place in the pattern and the text it covers up to.
  size_t starPattern = std::string_view::npos;
  size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      starPattern = ++p;
      starText = t;
      continue;
    }
    const size_t textLength = CharLength(text, t);
    if (p < pattern.size()) {
      const size_t patternLength = CharLength(pattern, p);
      if (pattern[p] == '_' || SameChar(pattern, p, patternLength, text, t, textLength)) {
        p += pattern[p] == '_' ? 1 : patternLength;
        t += textLength;
        continue;
      }
    }
    if (starPattern == std::string_view::npos) return false;
    // Let the last '%' cover one more character and try again from there.
    starText += CharLength(text, starText);
    t = starText;
    p = starPattern;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

int RegisterGbLike(sqlite3* connection) {
  return sqlite3_create_function(connection, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                 LikeFunction, nullptr, nullptr);
}

}  // namespace quorlane
