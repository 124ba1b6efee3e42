// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// The text of a GB2312 title as a browser shows it, for the news list and the channel tree:
// tags and comments removed, each run of white space one blank, blanks trimmed from both ends,
// then character references decoded ("&nbsp;" to a blank). A "<" that opens no tag, and a
// reference to a character that GB2312 lacks, stay as they are. The stored title is not changed.
std::string TitleText(std::string_view title);

}  // namespace quorlane
