// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/title_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "feeds/charset.h"

namespace quorlane {

namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr size_t kLongestReference = 10;  // "&#x10FFFF;" and every name below fit

// The named references that news titles use, beyond the five of XML.
constexpr std::pair<std::string_view, uint32_t> kNamedReferences[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"hellip", 0x2026}, {"middot", 0xB7},  {"bull", 0x2022},
    {"times", 0xD7},   {"divide", 0xF7},  {"laquo", 0xAB},    {"raquo", 0xBB},   {"copy", 0xA9},
    {"reg", 0xAE},     {"trade", 0x2122}, {"deg", 0xB0},      {"yen", 0xA5},     {"plusmn", 0xB1},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a reader can be shown the code point: no surrogate, no control but tab and newline.
bool IsShownCodePoint(uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0x7F) return false;
  return code >= 0x20 || code == '\t' || code == '\n';
}

// The code point of a reference's name ("amp", "#38", "#x26"); 0 when it names none.
uint32_t ReferencedCode(std::string_view name) {
  if (name.empty()) return 0;
  if (name[0] != '#') {
    for (const auto& [known, code] : kNamedReferences) {
      if (name == known) return code;
    }
    return 0;
  }
  const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  uint32_t code = 0;
  for (const char c : digits) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a') + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A') + 10;
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + digit;
    if (code > 0x10FFFF) return 0;
  }
  return code;
}

// One past the end of the tag or comment that opens at title[at], as a browser reads "<": a
// tag opens only before a letter, "/", "!" or "?". kNone when none opens there or it never ends.
size_t MarkupEnd(std::string_view title, size_t at) {
  if (title.substr(at, 4) == "<!--") {
    const size_t end = title.find("-->", at + 4);
    return end == kNone ? kNone : end + 3;
  }
  if (at + 1 >= title.size()) return kNone;
  const char next = title[at + 1];
  if (!IsLetter(next) && next != '/' && next != '!' && next != '?') return kNone;
  const size_t end = title.find('>', at + 1);
  return end == kNone ? kNone : end + 1;
}

}  // namespace

std::optional<CharacterReference> ReferenceAt(std::string_view text) {
  if (text.empty() || text[0] != '&') return std::nullopt;
  const size_t end = text.substr(0, kLongestReference + 1).find(';');
  if (end == kNone) return std::nullopt;
  const uint32_t code = ReferencedCode(text.substr(1, end - 1));
  if (!IsShownCodePoint(code)) return std::nullopt;
  return CharacterReference{code, end + 1};
}

std::string TitleText(std::string_view title) {
  std::string text;
  text.reserve(title.size());
  // Where an "&" that is text was written: once the title is whole, one that now opens a
  // reference (after a removed tag, or from "&amp;") is written as a reference itself.
  std::vector<size_t> ampersands;
  bool blank = false;
  const auto put = [&](std::string_view piece) {
    if (blank) text.push_back(' ');
    blank = false;
    text.append(piece);
  };
  for (size_t i = 0; i < title.size();) {
    const char c = title[i];
    if (c == '<') {
      if (const size_t end = MarkupEnd(title, i); end != kNone) {
        i = end;
        continue;
      }
    } else if (c == '&') {
      if (const auto reference = ReferenceAt(title.substr(i))) {
        const uint32_t code = reference->codePoint;
        const std::string_view written = title.substr(i, reference->length);
        i += reference->length;
        // A title is one line: a decoded blank is a blank of its own, as a browser shows it.
        if (code == '\t' || code == '\n' || code == 0xA0) {
          put(" ");
        } else if (code < 0x80) {
          const char ascii = static_cast<char>(code);
          if (ascii == '&') ampersands.push_back(text.size() + (blank ? 1 : 0));
          put(std::string_view(&ascii, 1));
        } else {
          std::string character;
          AppendGbCharacter(character, code);
          put(character.empty() ? written : std::string_view(character));
        }
        continue;
      }
      ampersands.push_back(text.size() + (blank ? 1 : 0));
    }
    ++i;
    if (IsBlank(c)) {
      blank = !text.empty();
      continue;
    }
    put(std::string_view(&c, 1));
  }
  // From the last, so that each insertion leaves the places before it where they were.
  std::reverse(ampersands.begin(), ampersands.end());
  for (const size_t at : ampersands) {
    if (ReferenceAt(std::string_view(text).substr(at))) text.insert(at + 1, "amp;");
  }
  return text;
}

std::string ShownText(std::string_view gb) {
  if (gb.find('&') == kNone) return GbToUtf8(gb);
  std::string shown;
  shown.reserve(gb.size() + gb.size() / 2);
  // No trail byte of a double-byte character is below 0x40, so an "&" is always one of its own.
  for (size_t start = 0; start < gb.size();) {
    const size_t ampersand = std::min(gb.find('&', start), gb.size());
    shown += GbToUtf8(gb.substr(start, ampersand - start));
    if (ampersand == gb.size()) break;
    if (const auto reference = ReferenceAt(gb.substr(ampersand))) {
      AppendUtf8(shown, reference->codePoint);
      start = ampersand + reference->length;
    } else {
      shown += '&';
      start = ampersand + 1;
    }
  }
  return shown;
}

std::string KeptText(std::string_view utf8) {
  std::string kept;
  kept.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length == 0) break;
    at += length;
    const size_t before = kept.size();
    AppendGbCharacter(kept, codePoint);
    if (kept.size() == before) kept += "&#" + std::to_string(codePoint) + ";";
  }
  return kept;
}

}  // namespace quorlane
