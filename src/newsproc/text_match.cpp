/*
 * Finds a marker in a text with ASCII letters compared in either case.
 */
#include "newsproc/text_match.h"

namespace quorlane {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesNoCase(std::string_view text, size_t pos, std::string_view marker) {
  // The first test must come first, as the subtraction would wrap for a pos beyond the text.
  if (pos > text.size() || text.size() - pos < marker.size()) return false;
  for (size_t i = 0; i < marker.size(); ++i) {
    if (LowerAscii(text[pos + i]) != LowerAscii(marker[i])) return false;
  }
  return true;
}

size_t FindNoCase(std::string_view text, std::string_view marker, size_t from) {
  // An empty marker matches at from itself, even at the text's end.
  if (marker.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (size_t pos = from; pos + marker.size() <= text.size(); ++pos) {
    if (MatchesNoCase(text, pos, marker)) return pos;
  }
  return std::string_view::npos;
}

}  // namespace quorlane
