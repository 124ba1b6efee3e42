// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/search_text.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/codepage.h"
#include "core/reports/title_text.h"

namespace quorlane {

namespace {

constexpr size_t kNone = std::string_view::npos;

// Elements whose content no reader sees as the page's text.
constexpr std::array<std::string_view, 3> kHiddenElements = {"script", "style", "title"};

// Elements that sit inside a line of text: their tags part no words, as a browser shows them.
constexpr std::array<std::string_view, 25> kInlineElements = {
    "a",    "abbr", "b", "big",   "cite", "code",   "del",    "em",  "font", "i",    "ins", "kbd", "label",
    "mark", "q",    "s", "small", "span", "strike", "strong", "sub", "sup",  "time", "tt",  "u"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The name of the tag that opens at html[at] ("<name" or "</name"), lower-cased.
std::string TagName(std::string_view html, size_t at) {
  size_t i = at + 1;
  if (i < html.size() && html[i] == '/') ++i;
  std::string name;
  for (; i < html.size() && IsLetter(html[i]); ++i) name.push_back(AsciiLower(html[i]));
  return name;
}

bool PartsWords(std::string_view html, size_t at) {
  if (!IsLetter(html[at + 1]) && html[at + 1] != '/') return true;
  return std::find(kInlineElements.begin(), kInlineElements.end(), TagName(html, at)) ==
         kInlineElements.end();
}

// One past the markup that opens at html[at]: a comment, or a tag as a browser reads "<" (only
// before a letter, "/", "!" or "?"); a hidden element's start tag takes its content and end tag
// with it. kNone when no markup opens there; the end of the text when it never ends.
size_t MarkupEnd(std::string_view html, size_t at) {
  if (html.substr(at, 4) == "<!--") {
    const size_t end = html.find("-->", at + 4);
    return end == kNone ? html.size() : end + 3;
  }
  if (at + 1 >= html.size()) return kNone;
  const char next = html[at + 1];
  if (!IsLetter(next) && next != '/' && next != '!' && next != '?') return kNone;
  const size_t close = html.find('>', at + 1);
  if (close == kNone) return html.size();
  for (const std::string_view name : kHiddenElements) {
    const size_t after = at + 1 + name.size();
    if (!MatchesNoCase(html, at + 1, name) || after > close ||
        (after < close && !IsBlank(html[after]) && html[after] != '/'))
      continue;
    const size_t endTag = FindNoCase(html, "</" + std::string(name), close);
    if (endTag == kNone) return html.size();
    const size_t endClose = html.find('>', endTag);
    return endClose == kNone ? html.size() : endClose + 1;
  }
  return close + 1;
}

}  // namespace

std::string SearchableText(std::string_view content) {
  std::string text;
  text.reserve(content.size());
  bool blank = false;
  const auto put = [&](std::string_view piece) {
    if (blank && !text.empty()) text.push_back(' ');
    blank = false;
    text.append(piece);
  };
  // No trail byte of a double-byte character is below 0x40, so '<', '&' and blanks are always
  // characters of their own.
  for (size_t i = 0; i < content.size();) {
    const char c = content[i];
    if (c == '<') {
      if (const size_t end = MarkupEnd(content, i); end != kNone) {
        if (PartsWords(content, i)) blank = true;
        i = end;
        continue;
      }
    } else if (c == '&') {
      // Every "&" the index keeps opens a reference, so the tokenizer never reads text as one.
      const auto reference = ReferenceAt(content.substr(i));
      const uint32_t code = reference ? reference->codePoint : '&';
      i += reference ? reference->length : 1;
      if (code == '\t' || code == '\n' || code == ' ' || code == 0xA0) {
        blank = true;
      } else if (code == '&') {
        put("&#38;");
      } else {
        std::string character;
        AppendGbCharacter(character, code);
        put(character.empty() ? "&#" + std::to_string(code) + ";" : character);
      }
      continue;
    }
    ++i;
    if (IsBlank(c)) {
      blank = true;
    } else {
      put(std::string_view(&c, 1));
    }
  }
  return GbToUtf8(text);
}

}  // namespace quorlane
