// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table, cell and leading-link passes written as their defining walks: after every
// removal the walk starts again from the first byte. Slow on purpose; the filter must agree
// with them byte for byte. A table or cell of text, not links, is kept however much markup it
// has (at least 100 visible bytes outside links for a table, one for a cell, and more than in
// links).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "newsproc/boilerplate.h"
#include "newsproc/markup_scan.h"

namespace quorlane::testing {

inline bool ReferenceHoldsNotice(std::string_view block) {
  for (const std::string& notice : PortalNotices()) {
    if (block.find(notice) != std::string_view::npos) return true;
  }
  return false;
}

// One walk from the first byte; true when it removed a block (and so must start again).
inline bool ReferenceWalkOnce(std::string& s, std::string_view open, std::string_view close, int64_t ratio,
                              bool tables, int64_t shortestText) {
  int64_t start = -1;
  bool inBlock = false;
  bool inLink = false;
  bool outsideTag = false;
  int64_t visible = 0;
  int64_t linked = 0;
  for (size_t i = 0; i < s.size();) {
    if (MatchesNoCase(s, i, open)) {
      start = static_cast<int64_t>(i);
      inBlock = true;
      visible = 0;
      linked = 0;
      outsideTag = false;
      i += open.size();
      continue;
    }
    if (inBlock && start > 0 && MatchesNoCase(s, i, close)) {
      const size_t end = i + close.size();
      const std::string_view block = std::string_view(s).substr(static_cast<size_t>(start), end - start);
      const bool text = visible >= shortestText && visible > linked;
      const bool mostlyMarkup =
          (tables ? visible : visible + linked) * ratio < static_cast<int64_t>(block.size()) && !text;
      const bool marked = block.find(kTitleMarker) != std::string_view::npos;
      if (tables ? ReferenceHoldsNotice(block) || (mostlyMarkup && !marked) : mostlyMarkup) {
        s.erase(static_cast<size_t>(start), block.size());
        return true;
      }
      start = -1;
      inBlock = false;
      visible = 0;
      linked = 0;
      outsideTag = false;
      i = end;
      continue;
    }
    if (LinkStartsAt(s, i)) {
      inLink = true;
      outsideTag = false;
      i += 2;
      continue;
    }
    if (MatchesNoCase(s, i, "</a>")) {
      inLink = false;
      outsideTag = true;
      i += 4;
      continue;
    }
    const char c = s[i];
    if (c == '<') {
      outsideTag = false;
    } else if (c == '>') {
      outsideTag = true;
    } else if (outsideTag && c != ' ' && c != '\t' && c != '\n') {
      ++(inLink ? linked : visible);
    }
    ++i;
  }
  return false;
}

inline void ReferenceRemoveTables(std::string& s) {
  while (ReferenceWalkOnce(s, "<table", "</table>", 10, true, 100)) {
  }
}

inline void ReferenceRemoveCells(std::string& s) {
  while (ReferenceWalkOnce(s, "<td", "</td>", 20, false, 1)) {
  }
}

// One walk of the leading-link pass; true when it removed a run of links.
inline bool ReferenceRemoveLeadingLinksOnce(std::string& s) {
  int64_t firstLink = -1;
  int64_t lastLinkEnd = -1;
  int64_t links = 0;
  bool inLink = false;
  bool outsideTag = false;
  int64_t gap = 0;
  for (size_t i = 0; i < s.size();) {
    if (LinkStartsAt(s, i)) {
      if (firstLink < 0) firstLink = static_cast<int64_t>(i);
      ++links;
      inLink = true;
      gap = 0;
      outsideTag = false;
      i += 2;
      continue;
    }
    if (MatchesNoCase(s, i, "</a>")) {
      i += 4;
      lastLinkEnd = static_cast<int64_t>(i);
      inLink = false;
      outsideTag = true;
      continue;
    }
    const char c = s[i];
    if (c == '<') {
      outsideTag = false;
    } else if (c == '>') {
      outsideTag = true;
    } else if (outsideTag && !inLink && c != ' ' && c != '\t' && c != '\n' && firstLink >= 0 && ++gap > 10) {
      break;
    }
    ++i;
  }
  if (firstLink > 0 && lastLinkEnd > firstLink && links >= 6) {
    s.erase(static_cast<size_t>(firstLink), static_cast<size_t>(lastLinkEnd - firstLink));
    return true;
  }
  return false;
}

inline void ReferenceRemoveLeadingLinks(std::string& s) {
  while (ReferenceRemoveLeadingLinksOnce(s)) {
  }
}

}  // namespace quorlane::testing
