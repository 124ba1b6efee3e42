// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// Stored text is GB2312, and a character that GB2312 lacks is kept as a numeric character
// reference ("&#128512;"). The functions below read references by one rule: decimal and hex
// references and the named ones that news texts use, ended by ";". A reference to 0, a
// surrogate, a code point past U+10FFFF or a control character other than tab and newline is
// no reference but text.

// The reference that opens text (at its "&"): the code point and the bytes it takes.
struct CharacterReference {
  uint32_t codePoint;
  size_t length;
};
std::optional<CharacterReference> ReferenceAt(std::string_view text);

// The text of a GB2312 title as a browser shows it, for the news list and the channel tree:
// tags and comments removed, each run of white space one blank, blanks trimmed from both ends,
// character references decoded ("&nbsp;", tab and newline to a blank). A "<" that opens no tag
// stays as it is, and so does a reference to a character that GB2312 lacks, for ShownText to
// decode; an "&" that is text but would open a reference there is written "&amp;". The stored
// title is not changed.
std::string TitleText(std::string_view title);

// GB2312 text that keeps references (a list or tree cell, a name, a status text) as a reader
// sees it, in UTF-8: every reference decoded once, whatever character it names.
std::string ShownText(std::string_view gb);

// UTF-8 text as the store keeps text: GB2312, with a decimal reference for each character
// that GB2312 lacks. Ends at the first invalid or cut sequence, as Utf8ToGb does.
std::string KeptText(std::string_view utf8);

}  // namespace quorlane
