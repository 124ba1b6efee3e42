// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorlane {

// The element names the page filters decide by; every other name is kOther.
enum class Tag : uint8_t {
  kOther,
  kHtml,
  kHead,
  kBody,
  kA,
  kP,
  kDiv,
  kUl,
  kOl,
  kLi,
  kDl,
  kDt,
  kDd,
  kNav,
  kAside,
  kForm,
  kHeader,
  kFooter,
  kArticle,
  kSection,
  kMain,
  kTable,
  kTr,
  kTd,
  kTh,
  kHeading,  // h1 to h6
  kPre,
  kBlockquote,
  kFigure,
  kCenter,
  kMenu,
  kButton,
  kInline,  // elements that sit inside a line of text: span, b, font, em, ...
};

// One element of a page as a lenient reader of HTML sees it, with the visible text it holds.
// Byte counts leave white space out and count a character reference as one byte ("&nbsp;" as
// white space).
struct MarkupElement {
  Tag tag = Tag::kOther;
  int32_t parent = -1;          // index of the enclosing element, -1 for none
  size_t start = 0;             // its "<"
  size_t contentStart = 0;      // after the ">" of its start tag
  size_t contentEnd = 0;        // the "<" of its end tag, or where it was closed without one
  size_t end = 0;               // after its end tag
  std::string_view attributes;  // the start tag after its name
  int64_t text = 0;             // visible bytes, its descendants' included
  int64_t linkText = 0;         // of them, the bytes inside links
  int64_t ownText = 0;          // visible bytes of its own lines: not inside a nested block element
  int64_t ownLinkText = 0;      // of them, the bytes inside links
  int32_t ownCommas = 0;        // commas and full stops (ASCII and full-width) in its own lines
};

// The elements of html in the order their start tags stand. End tags close the nearest open
// element of their name (none: ignored); a paragraph, list item, cell or row closes as HTML
// closes it when a tag comes that cannot stand inside it; void elements hold nothing. What is
// still open at the end closes there.
std::vector<MarkupElement> ReadElements(std::string_view html);

// Whether an element of that tag holds lines of text itself, rather than sitting in one.
constexpr bool IsBlock(Tag tag) { return tag != Tag::kInline && tag != Tag::kA; }

}  // namespace quorlane
