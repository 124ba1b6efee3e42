// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ascii.h"

#include <cstring>

namespace quorlane {

// Case folding, case-blind search and trimming over byte strings, where only ASCII letters change
// case. The search picks one of two scans by what the marker holds and leaves the full comparison
// at each candidate to MatchesNoCase.
std::string AsciiLowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

size_t FindNoCase(std::string_view text, std::string_view marker, size_t from) {
  if (marker.empty()) return from <= text.size() ? from : std::string_view::npos;
  // The first test keeps the subtraction from wrapping, and the second does the same for last
  // below.
  if (from > text.size() || text.size() - from < marker.size()) return std::string_view::npos;
  const size_t last = text.size() - marker.size();
  // A byte of the marker that has no case (a '<' or a ':' most often) is found by memchr's
  // fast scan, and the marker is then compared around it.
  size_t anchor = 0;
  while (anchor < marker.size() && AsciiLower(marker[anchor]) != AsciiUpper(marker[anchor])) ++anchor;
  if (anchor < marker.size()) {
    for (size_t pos = from; pos <= last; ++pos) {
      // The count covers the anchor's place for each start from pos to last: 10 bytes of text and
      // the marker "a<" give last 8 and anchor 1, so 9 bytes are scanned from index 1.
      const void* hit = std::memchr(text.data() + pos + anchor, marker[anchor], last - pos + 1);
      if (hit == nullptr) break;
      // Steps back from the anchor to the marker's start; after a mismatch the loop goes on one
      // byte later.
      pos = static_cast<size_t>(static_cast<const char*>(hit) - text.data()) - anchor;
      if (MatchesNoCase(text, pos, marker)) return pos;
    }
    return std::string_view::npos;
  }
  const char lower = AsciiLower(marker[0]);
  const char upper = AsciiUpper(marker[0]);
  for (size_t pos = from; pos <= last; ++pos) {
    if ((text[pos] == lower || text[pos] == upper) && MatchesNoCase(text, pos, marker)) return pos;
  }
  return std::string_view::npos;
}

std::string TrimmedWhiteSpace(std::string_view text) { return std::string(TrimmedWhiteSpaceView(text)); }

std::string_view TrimmedWhiteSpaceView(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kWhiteSpace);
  // Text of white space alone ends here, as substr would throw on npos.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace quorlane
