// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlane {

// Letter case of ASCII letters only: the bytes of GB2312 characters are never folded,
// whatever the process locale.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLowercase(std::string_view text);
// Whether marker stands in text at pos. Inline, as EqualsNoCase: the readers compare every
// element name they meet with several names.
inline bool MatchesNoCase(std::string_view text, size_t pos, std::string_view marker) {
  if (pos > text.size() || text.size() - pos < marker.size()) return false;
  for (size_t i = 0; i < marker.size(); ++i) {
    if (AsciiLower(text[pos + i]) != AsciiLower(marker[i])) return false;
  }
  return true;
}
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && MatchesNoCase(a, 0, b);
}
// The first place of marker in text from the given position on; npos when there is none.
size_t FindNoCase(std::string_view text, std::string_view marker, size_t from = 0);
// The text without the white space around it: spaces, tabs, line ends, vertical tabs, form feeds.
std::string TrimmedWhiteSpace(std::string_view text);
// The same part of text, without a copy.
std::string_view TrimmedWhiteSpaceView(std::string_view text);

}  // namespace quorlane
