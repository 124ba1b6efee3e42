// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

#include "base/ascii.h"

namespace quorlane {

// Whether c ends a tag name: white space, "/" or ">".
constexpr bool EndsTagName(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

// Whether the start tag open ("<h1", letter case ignored) begins at pos, its name ending there.
// Inline: the filter's walks ask at every byte.
inline bool TagStartsAt(std::string_view text, size_t pos, std::string_view open) {
  return pos < text.size() && text[pos] == '<' && MatchesNoCase(text, pos, open) &&
         pos + open.size() < text.size() && EndsTagName(text[pos + open.size()]);
}

// Whether a link's start tag begins at pos: "<a" followed by white space, ">" or "/", so that
// "<abbr", "<article" and "<aside" are no links.
inline bool LinkStartsAt(std::string_view text, size_t pos) { return TagStartsAt(text, pos, "<a"); }

// The value of an attribute in the text of a start tag (name compared without letter case);
// empty when the tag has none.
std::string_view AttributeValue(std::string_view tag, std::string_view name);

}  // namespace quorlane
