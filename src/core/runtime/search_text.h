// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// The text the full-text index keeps of an item's stored content (GB2312 HTML), in UTF-8: what a
// reader sees of it. Comments and tags, but those of inline elements (b, span, font, a, ...), part
// words as a blank; scripts, styles and the title element go with their content; runs of white
// space are one blank; character references are decoded as in ReferenceAt, but a character
// that GB2312 lacks stays a decimal reference for the tokenizer to read (a snippet of the text
// comes back as GB2312), and every "&" of the text is written "&#38;", so that the tokenizer
// reads no text as a reference.
std::string SearchableText(std::string_view content);

}  // namespace quorlane
