// SPDX-License-Identifier: GPL-3.0-or-later
// The charset conversions with the charset named outright, so that every converter is reached
// and not only those a fuzzed declaration happens to spell: the first byte picks the charset,
// the rest is the document.
//  - Code page 936 text written as UTF-8 and declared so comes back as it was.
//  - A page converted from another charset is whole code page 936 characters throughout.
//  - A feed converted from another charset is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/codepage.h"
#include "feeds/charset.h"

namespace {

constexpr std::string_view kCharsets[] = {
    "big5",       "big5-hkscs",   "shift_jis", "euc-jp",   "iso-2022-jp", "euc-kr", "iso-8859-1",
    "iso-8859-5", "windows-1252", "koi8-r",    "utf-16le", "utf-16be",    "utf-16", "utf-32",
    "utf-7",      "gb18030",      "hz",        "us-ascii", "tis-620",     "viscii", "no-such-charset"};

bool IsWholeCodePage936(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80 || quorlane::GbCodeToUnicode(lead) >= 0) {
      ++at;
      continue;
    }
    if (at + 1 >= text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    if (quorlane::GbCodeToUnicode(static_cast<uint16_t>(lead << 8 | trail)) < 0) return false;
    at += 2;
  }
  return true;
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return false;
    }
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view charset = kCharsets[data[0] % std::size(kCharsets)];
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Only characters the table holds, so the trip through UTF-8 loses nothing; meta elements
  // are rewritten by design, and references are what the conversion itself writes.
  const std::string gb = quorlane::Utf8ToGb(quorlane::GbToUtf8(body));
  if (quorlane::FindNoCase(gb, "<meta") == std::string_view::npos) {
    if (quorlane::PageToCodePage936(quorlane::GbToUtf8(gb), "text/html; charset=utf-8") != gb) std::abort();
  }

  const std::string contentType = "text/html; charset=" + std::string(charset);
  const std::string page = quorlane::PageToCodePage936(body, contentType);
  if (page != body && !IsWholeCodePage936(page)) std::abort();
  if (page.size() > body.size() * 20 + 64) std::abort();

  const std::string document =
      "<?xml version=\"1.0\" encoding=\"" + std::string(charset) + "\"?>" + std::string(body);
  const std::optional<std::string> feed = quorlane::FeedConvertedToUtf8(document);
  if (feed && !IsValidUtf8(*feed)) std::abort();
  return 0;
}
