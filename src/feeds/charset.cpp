// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/codepage.h"

namespace quorlane {

namespace {

constexpr size_t kMetaScanLength = 4096;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsCharsetByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == ':';
}

struct Span {
  size_t at = 0;
  size_t length = 0;
};

// The charset value that follows the word "charset" and an equals sign in text, if any.
std::optional<Span> CharsetValue(std::string_view text) {
  for (size_t at = FindNoCase(text, "charset"); at != std::string_view::npos;
       at = FindNoCase(text, "charset", at + 1)) {
    size_t pos = at + 7;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size() || text[pos] != '=') continue;
    ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '"' || text[pos] == '\'')) ++pos;
    size_t end = pos;
    while (end < text.size() && IsCharsetByte(text[end])) ++end;
    if (end > pos) return Span{pos, end - pos};
  }
  return std::nullopt;
}

// The charset values of the meta elements that open before limit.
std::vector<Span> MetaCharsets(std::string_view page, size_t limit) {
  std::vector<Span> spans;
  for (size_t at = FindNoCase(page, "<meta"); at != std::string_view::npos && at < limit;
       at = FindNoCase(page, "<meta", at + 5)) {
    const size_t end = std::min(page.find('>', at), page.size());
    const auto value = CharsetValue(page.substr(at, end - at));
    // A meta element left open before this one found the same value; it is rewritten once.
    if (value && (spans.empty() || spans.back().at != at + value->at))
      spans.push_back({at + value->at, value->length});
  }
  return spans;
}

std::string BomCharset(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) return "utf-8";
  if (text.starts_with("\xFF\xFE")) return "utf-16le";
  if (text.starts_with("\xFE\xFF")) return "utf-16be";
  return {};
}

bool IsUtf8(std::string_view charset) { return charset == "utf-8" || charset == "utf8"; }

class Iconv {
 public:
  Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Open()) iconv_close(handle_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // (iconv_t)-1 is iconv_open's documented failure value.
  bool Open() const { return handle_ != reinterpret_cast<iconv_t>(-1); }  // NOLINT(performance-no-int-to-ptr)
  iconv_t Get() const { return handle_; }

 private:
  iconv_t handle_;
};

// The text in UTF-8 without a leading byte order mark; nothing when iconv does not know the
// charset. Bytes that do not decode are dropped and counted; a sequence cut off at the end
// ends the text.
std::optional<std::string> DecodeToUtf8(std::string_view text, const std::string& charset, size_t& dropped) {
  std::string out;
  if (IsUtf8(charset)) {
    out.assign(text);
  } else {
    Iconv converter("UTF-8", charset.c_str());
    if (!converter.Open()) return std::nullopt;
    out.resize(text.size() * 2 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t written = 0;
    while (true) {
      char* outAt = out.data() + written;
      size_t outLeft = out.size() - written;
      const size_t result = iconv(converter.Get(), &in, &inLeft, &outAt, &outLeft);
      const int error = errno;
      written = out.size() - outLeft;
      if (result != static_cast<size_t>(-1)) break;
      if (error == E2BIG) {
        out.resize(out.size() * 2);
      } else if (error == EILSEQ && inLeft > 0) {
        ++in;
        --inLeft;
        ++dropped;
      } else {
        break;
      }
    }
    out.resize(written);
  }
  if (out.starts_with(kUtf8Bom)) out.erase(0, kUtf8Bom.size());
  return out;
}

}  // namespace

size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint >= minimum && codePoint <= 0x10FFFF ? length : 0;
}

namespace {

// UTF-8 to code page 936; what the table lacks becomes a numeric character reference, and
// bytes that are no UTF-8 are dropped and counted.
std::string Utf8ToCodePage936(std::string_view utf8, size_t& dropped) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length == 0) {
      ++at;
      ++dropped;
      continue;
    }
    at += length;
    const int32_t code = UnicodeToGbCode(codePoint);
    if (code < 0) {
      char reference[16];
      std::snprintf(reference, sizeof reference, "&#x%X;", codePoint);
      out += reference;
    } else if (code < 0x100) {
      out.push_back(static_cast<char>(code));
    } else {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return out;
}

void ReplaceSpans(std::string& text, const std::vector<Span>& spans, std::string_view value) {
  // From the back, so the offsets of the spans still to do stay valid.
  std::for_each(spans.rbegin(), spans.rend(),
                [&](const Span& span) { text.replace(span.at, span.length, value); });
}

// The span of the encoding value in a leading XML declaration.
std::optional<Span> DeclaredEncoding(std::string_view document) {
  size_t start = 0;
  while (start < document.size() && static_cast<unsigned char>(document[start]) <= 0x20) ++start;
  if (!document.substr(start).starts_with("<?xml")) return std::nullopt;
  const size_t end = document.find("?>", start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view declaration = document.substr(start, end - start);
  const size_t word = declaration.find("encoding");
  if (word == std::string_view::npos) return std::nullopt;
  const size_t open = declaration.find_first_of("\"'", word);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return Span{start + open + 1, close - open - 1};
}

}  // namespace

std::string ContentTypeCharset(std::string_view contentType) {
  const auto value = CharsetValue(contentType);
  return value ? AsciiLowercase(contentType.substr(value->at, value->length)) : std::string();
}

bool IsCodePage936(std::string_view charset) {
  static constexpr std::string_view kNames[] = {"gb2312",   "gbk",         "cp936",   "x-gbk",
                                                "ms936",    "windows-936", "gb18030", "gb_2312-80",
                                                "csgb2312", "euc-cn",      "x-euc-cn"};
  return std::find(std::begin(kNames), std::end(kNames), AsciiLowercase(charset)) != std::end(kNames);
}

std::string PageCharset(std::string_view page, std::string_view contentType) {
  if (std::string charset = ContentTypeCharset(contentType); !charset.empty()) return charset;
  if (std::string charset = BomCharset(page); !charset.empty()) return charset;
  const auto metas = MetaCharsets(page, kMetaScanLength);
  return metas.empty() ? std::string() : AsciiLowercase(page.substr(metas.front().at, metas.front().length));
}

std::string PageToCodePage936(std::string_view page, std::string_view contentType,
                              const Utf8Rewrite& rewrite) {
  const std::string charset = PageCharset(page, contentType);
  if (charset.empty() || IsCodePage936(charset)) return std::string(page);
  size_t dropped = 0;
  auto utf8 = DecodeToUtf8(page, charset, dropped);
  if (!utf8) return std::string(page);
  if (rewrite) *utf8 = rewrite(*utf8);
  std::string converted = Utf8ToCodePage936(*utf8, dropped);
  // A page that mostly does not decode in the charset it names (a GB2312 page declared as
  // UTF-8, say) is read as code page 936, as a page that names none.
  const auto high = static_cast<size_t>(
      std::count_if(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  if (dropped * 4 > high) return std::string(page);
  // The display and the whole-document rule take the page by its own declaration.
  size_t head = FindNoCase(converted, "</head");
  if (head == std::string::npos) head = kMetaScanLength;
  ReplaceSpans(converted, MetaCharsets(converted, head), "gb2312");
  return converted;
}

std::optional<std::string> FeedConvertedToUtf8(std::string_view document, const Utf8Rewrite& rewrite) {
  std::string charset = BomCharset(document);
  if (charset.empty()) {
    const auto declared = DeclaredEncoding(document);
    // XML reads a document that declares nothing as UTF-8.
    charset = declared ? AsciiLowercase(document.substr(declared->at, declared->length)) : "utf-8";
  }
  if (IsCodePage936(charset)) return std::nullopt;
  if (IsUtf8(charset)) return rewrite ? std::optional(rewrite(document)) : std::nullopt;
  size_t dropped = 0;
  auto utf8 = DecodeToUtf8(document, charset, dropped);
  if (!utf8) return std::nullopt;
  if (const auto declared = DeclaredEncoding(*utf8)) ReplaceSpans(*utf8, {*declared}, "utf-8");
  if (rewrite) *utf8 = rewrite(*utf8);
  return utf8;
}

}  // namespace quorlane
