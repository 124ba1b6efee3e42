// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// What the item store puts in front of an article's headline; a table holding it is kept.
inline constexpr std::string_view kTitleMarker = "<CENTER><B><FONT SIZE=5>";

// Cleans the HTML that becomes an item's content, in place and only ever shortening it:
// scripts, styles, frames, objects, comments, images and form controls go; so do tables that
// carry a known portal notice or are mostly markup, cells that are mostly markup, line breaks and
// blanks after tags (but for one space where they part two words), the page's furniture
// (RemovePageFurniture), a leading list of links and the attributes of the body tag. Text shorter
// than 256 bytes is left as it is.
void FilterBoilerplate(std::string& html);

// The table pass alone: tables that hold no other table and carry a portal notice, or whose
// visible text outside links is under a tenth of their bytes (unless the title marker begins in
// them, or they hold at least 100 bytes of text outside links and less in links), are removed
// until no table qualifies. A table at the very first byte is never judged.
void RemoveBoilerplateTables(std::string& html);

// The cell pass alone: cells whose visible text is under a twentieth of their bytes, and that
// hold no more text outside links than in them, are removed until none qualifies.
void RemoveMarkupCells(std::string& html);

// The leading-link pass alone: the run of six or more links with at most 10 visible bytes
// between neighbours that begins at the first link (if not at the first byte) is removed,
// then the next such run, until the run there is shorter.
void RemoveLeadingLinkList(std::string& html);

// The known portal notices as GB2312 bytes, in the order they are looked for.
const std::vector<std::string>& PortalNotices();

}  // namespace quorlane
