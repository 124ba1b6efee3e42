// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/markup_scan.h"

#include "base/ascii.h"

namespace quorlane {

// Tries each occurrence of name until one stands as a whole attribute name followed by "=". The
// result is a view into tag and lives no longer than that text.
std::string_view AttributeValue(std::string_view tag, std::string_view name) {
  for (size_t at = FindNoCase(tag, name); at != std::string_view::npos; at = FindNoCase(tag, name, at + 1)) {
    // The name stands alone: after white space or a quote that ends the value before it.
    const char before = at == 0 ? ' ' : tag[at - 1];
    if (!EndsTagName(before) && before != '"' && before != '\'') continue;
    size_t i = at + name.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    // Passes over an attribute without a value and a longer name: a search for "href" meets
    // "hreflang=" and stops at its "l".
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size()) return {};
    const char quote = tag[i];
    if (quote == '"' || quote == '\'') {
      const size_t end = tag.find(quote, i + 1);
      // Without a closing quote the value runs to the end of tag.
      return tag.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
    }
    size_t end = i;
    while (end < tag.size() && !EndsTagName(tag[end])) ++end;
    return tag.substr(i, end - i);
  }
  return {};
}

}  // namespace quorlane
