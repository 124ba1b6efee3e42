// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/title_text.h"

#include <cstdint>
#include <utility>

#include "base/codepage.h"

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

// The title without its markup, each run of white space one blank, none at either end.
std::string WithoutMarkup(std::string_view title) {
  std::string text;
  text.reserve(title.size());
  bool blank = false;
  for (size_t i = 0; i < title.size();) {
    const char c = title[i];
    if (c == '<') {
      if (const size_t end = MarkupEnd(title, i); end != kNone) {
        i = end;
        continue;
      }
    }
    ++i;
    if (IsBlank(c)) {
      blank = !text.empty();
      continue;
    }
    if (blank) text.push_back(' ');
    blank = false;
    text.push_back(c);
  }
  return text;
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
  return code >= 0xD800 && code <= 0xDFFF ? 0 : code;
}

// Appends the character of the reference at the start of text and returns the bytes it took;
// 0, appending nothing, when it is no reference or its character has no GB2312 code.
size_t AppendReference(std::string& out, std::string_view text) {
  const size_t end = text.substr(0, kLongestReference + 1).find(';');
  if (end == kNone) return 0;
  uint32_t code = ReferencedCode(text.substr(1, end - 1));
  if (code == 0) return 0;
  // A title is one line: a control character reads as the blank a browser shows.
  if (code == 0xA0 || code < 0x20 || code == 0x7F) code = ' ';
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else {
    const size_t before = out.size();
    AppendGbCharacter(out, code);
    if (out.size() == before) return 0;
  }
  return end + 1;
}

}  // namespace

std::string TitleText(std::string_view title) {
  const std::string text = WithoutMarkup(title);
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (const size_t used = AppendReference(decoded, std::string_view(text).substr(i)); used > 0) {
        i += used;
        continue;
      }
    }
    decoded.push_back(text[i++]);
  }
  return decoded;
}

}  // namespace quorlane
