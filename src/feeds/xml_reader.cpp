// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/xml_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/codepage.h"
#include "feeds/charset.h"

namespace quorlane {

namespace {

bool IsSpace(char c) { return static_cast<unsigned char>(c - 1) < 0x20; }  // 0x01 to 0x20
bool IsAbove20(char c) { return static_cast<unsigned char>(c) > 0x20; }
bool IsQuote(char c) { return c == '"' || c == '\''; }
bool IsNameOfAttribute(char c) { return IsAbove20(c) && c != '=' && !IsQuote(c); }
// A start tag's name ends at the first byte below '0' as a signed byte, or at '>'.
bool IsNameByte(char c) { return static_cast<signed char>(c) >= '0' && c != '>'; }

// The last byte above 0x20 in [begin, end), or fallback when there is none.
char LastAbove20(const char* begin, const char* end, char fallback) {
  while (end > begin) {
    if (IsAbove20(*--end)) return *end;
  }
  return fallback;
}

constexpr std::string_view kCdataOpen = "<![CDATA[";

}  // namespace

CXmlSource::CXmlSource(std::string_view document, Keeping keeping) {
  document = document.substr(0, document.find('\0'));
  if (keeping == Keeping::kCopy) {
    copy_ = document;
    document = copy_;
  }
  text_ = document;
}

std::string_view CXmlSource::Take(size_t max) {
  const std::string_view bytes = text_.substr(position_, max);
  position_ += bytes.size();
  return bytes;
}

void CXmlReader::Refill() {
  const std::string_view bytes = source_.Take(kWindowSize);
  // At the end the window is an empty text, whose NUL Peek reads.
  window_ = bytes.empty() ? "" : bytes.data();
  end_ = bytes.size();
  cursor_ = 0;
}

void CXmlReader::Restart() {
  source_.Rewind();
  // Drop what is left of the window too, so the next token really starts at the first byte.
  cursor_ = end_ = 0;
}

void CXmlReader::Skip(size_t count) {
  while (count > 0) {
    if (cursor_ == end_) Refill();
    if (end_ == 0) return;
    const size_t step = std::min(count, end_ - cursor_);
    cursor_ += step;
    count -= step;
  }
}

bool CXmlReader::SkipPast(char stop) {
  for (;;) {
    if (cursor_ == end_) {
      Refill();
      if (end_ == 0) return false;
    }
    const void* hit = std::memchr(window_ + cursor_, stop, end_ - cursor_);
    if (hit != nullptr) {
      cursor_ = static_cast<size_t>(static_cast<const char*>(hit) - window_) + 1;
      return true;
    }
    cursor_ = end_;
  }
}

// Leaves the cursor on the next '<'; false when the document ends first.
bool CXmlReader::SkipToOpen() {
  for (;;) {
    if (cursor_ == end_) {
      Refill();
      if (end_ == 0) return false;
    }
    const void* hit = std::memchr(window_ + cursor_, '<', end_ - cursor_);
    if (hit != nullptr) {
      cursor_ = static_cast<size_t>(static_cast<const char*>(hit) - window_);
      return true;
    }
    cursor_ = end_;
  }
}

// Cursor just after "<!--": steps past the first "-->".
bool CXmlReader::SkipComment() {
  int dashes = 0;
  for (char c; (c = Peek()) != '\0'; ++cursor_) {
    if (c == '>' && dashes >= 2) {
      ++cursor_;
      return true;
    }
    dashes = c == '-' ? dashes + 1 : 0;
  }
  return false;
}

// Cursor just after "</".
bool CXmlReader::ReadEndTag() {
  while (IsSpace(Peek())) ++cursor_;
  for (char c; IsAbove20(c = Peek()) && c != '>'; ++cursor_) token_.push_back(c);
  if (open_.empty() || open_.back() != token_) return false;
  open_.pop_back();
  if (!SkipPast('>')) return false;
  flags_ |= XML_END_TAG;
  return true;
}

// Cursor just after "<![CDATA[": copies the section raw and steps past its "]]>".
bool CXmlReader::CopyCdata() {
  const size_t start = token_.size();
  for (;;) {
    if (cursor_ == end_) {
      Refill();
      if (end_ == 0) return false;
    }
    const char* const p = window_ + cursor_;
    const auto* gt = static_cast<const char*>(std::memchr(p, '>', end_ - cursor_));
    const size_t run = gt != nullptr ? static_cast<size_t>(gt - p) : end_ - cursor_;
    token_.append(p, run);
    cursor_ += run;
    if (gt == nullptr) continue;
    ++cursor_;
    // The section ends at the first "]]>", whose brackets may have come in an earlier window.
    if (token_.size() - start >= 2 && token_.ends_with("]]")) {
      token_.resize(token_.size() - 2);
      return true;
    }
    token_.push_back('>');
  }
}

// Cursor on the byte that ended the name. A quote opens a value only right after
// '=' (white space between them aside), and a '>' inside a value is one of its bytes.
CXmlReader::TagEnd CXmlReader::CopyTag(char& lastAbove20) {
  char quote = '\0';
  for (;;) {
    if (cursor_ == end_) {
      Refill();
      if (end_ == 0) return TagEnd::kDocumentEnd;
    }
    // The run up to the next byte that decides something is copied at once: inside a value its
    // quote, outside any quote or '>'; and a '<' anywhere.
    const char* const p = window_ + cursor_;
    const char* const e = window_ + end_;
    const char* q = p;
    if (quote != '\0') {
      while (q < e && *q != quote && *q != '<') ++q;
    } else {
      while (q < e && *q != '<' && *q != '>' && !IsQuote(*q)) ++q;
    }
    token_.append(p, static_cast<size_t>(q - p));
    lastAbove20 = LastAbove20(p, q, lastAbove20);
    cursor_ += static_cast<size_t>(q - p);
    if (q == e) continue;
    const char c = *q;
    if (c == '<') {
      tagLength_ = token_.size();
      return TagEnd::kCut;
    }
    ++cursor_;
    token_.push_back(c);
    if (quote != '\0') {
      quote = '\0';
    } else if (c == '>') {
      tagLength_ = token_.size() - 1;
      if (lastAbove20 == '/') return TagEnd::kSelfClosed;
      tagEnd_ = tagLength_;
      lastAbove20 = '>';
      return TagEnd::kClosed;
    } else if (lastAbove20 == '=') {
      quote = c;
    }
    lastAbove20 = c;
  }
}

// Cursor on the first byte of the name. Reads the tag and the text after it.
bool CXmlReader::ReadStartTag() {
  for (char c; IsNameByte(c = Peek()); ++cursor_) token_.push_back(c);
  if (Peek() == '\0') return false;
  open_.push_back(token_);
  token_.push_back(' ');

  // The last byte above 0x20 of the token so far: a '>' after a '/' closes the tag.
  char lastAbove20 = LastAbove20(token_.data(), token_.data() + token_.size(), '\0');
  bool skipSpace = false;  // after a copied '>' white space waits for the first other byte
  if (Peek() == '>') {
    // Text right after "<name>" keeps its leading white space.
    ++cursor_;
    token_.push_back('>');
    tagEnd_ = tagLength_ = token_.size() - 1;
    lastAbove20 = '>';
  } else {
    switch (CopyTag(lastAbove20)) {
      case TagEnd::kDocumentEnd:
        return false;
      case TagEnd::kSelfClosed:
        open_.pop_back();
        selfClosing_ = true;
        return true;
      case TagEnd::kClosed:
        skipSpace = true;
        break;
      case TagEnd::kCut:  // a '<' inside the tag: the tag has no text
        break;
    }
  }
  for (;;) {
    if (cursor_ == end_) {
      Refill();
      if (end_ == 0) return false;
    }
    const char* p = window_ + cursor_;
    const char* const e = window_ + end_;
    while (p < e) {
      if (skipSpace) {
        while (p < e && IsSpace(*p)) ++p;
        if (p == e) break;
        skipSpace = false;
      }
      const auto* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(e - p)));
      const char* const runEnd = lt != nullptr ? lt : e;
      const auto* gt = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(runEnd - p)));
      const char* const stop = gt != nullptr ? gt : runEnd;
      if (stop > p) {
        token_.append(p, static_cast<size_t>(stop - p));
        lastAbove20 = LastAbove20(p, stop, lastAbove20);
        p = stop;
      }
      if (gt == nullptr) break;
      ++p;
      token_.push_back('>');
      if (lastAbove20 == '/') {
        cursor_ = static_cast<size_t>(p - window_);
        open_.pop_back();
        selfClosing_ = true;
        return true;
      }
      lastAbove20 = '>';
      skipSpace = true;
    }
    cursor_ = static_cast<size_t>(p - window_);
    if (p == e) continue;

    // At a '<': a CDATA section goes on with the text, anything else completes it.
    size_t k = 0;
    while (k < kCdataOpen.size() && PeekAt(k) == kCdataOpen[k]) ++k;
    if (k == kCdataOpen.size()) {
      Skip(k);
      flags_ |= XML_CDATA;
      const size_t before = token_.size();
      if (!CopyCdata()) return false;
      if (token_.size() > before) {
        skipSpace = false;
        lastAbove20 = LastAbove20(token_.data() + before, token_.data() + token_.size(), lastAbove20);
      }
      continue;
    }
    k = 1;
    while (IsSpace(PeekAt(k))) ++k;
    const char next = PeekAt(k);
    if (next == '\0') return false;
    if (next == '/') {
      // A leaf: its end tag is stepped over without comparing the name.
      Skip(k + 1);
      if (!SkipPast('>')) return false;
      open_.pop_back();
      return true;
    }
    flags_ |= XML_HAS_CHILD;
    return true;
  }
}

bool CXmlReader::NextToken() {
  flags_ = 0;
  selfClosing_ = false;
  tagEnd_ = std::string::npos;
  tagLength_ = 0;
  attributesFound_ = false;
  nameLength_ = std::string::npos;
  if (Peek() == '\0') return false;
  for (;;) {
    token_.clear();
    if (!SkipToOpen()) return false;
    ++cursor_;
    if (Peek() != '!') break;
    if (PeekAt(1) == '-' && PeekAt(2) == '-') {
      Skip(3);
      if (!SkipComment()) return false;
    } else {
      ++cursor_;
    }
  }
  while (IsSpace(Peek())) ++cursor_;
  const char c = Peek();
  if (c == '\0') return false;
  if (c == '/') {
    ++cursor_;
    return ReadEndTag();
  }
  return ReadStartTag();
}

std::string_view CXmlReader::GetName() const {
  if (nameLength_ == std::string::npos) {
    size_t n = 0;
    while (n < token_.size() && token_[n] >= '0' && static_cast<unsigned char>(token_[n]) < 0x80) ++n;
    nameLength_ = n;
  }
  return std::string_view(token_).substr(0, nameLength_);
}

std::string CXmlReader::GetText() const {
  std::string text;
  AppendText(text);
  return text;
}

void CXmlReader::AppendText(std::string& out) const {
  if ((flags_ & XML_END_TAG) != 0 || selfClosing_ || tagEnd_ == std::string::npos) return;
  const std::string_view text = std::string_view(token_).substr(tagEnd_ + 1);
  if ((flags_ & XML_CDATA) != 0) {
    out.append(text);
  } else {
    AppendDecodedXmlEntities(out, text, encoding_);
  }
}

const std::vector<CXmlReader::Attribute>& CXmlReader::Attributes() const {
  if (attributesFound_) return attributes_;
  attributesFound_ = true;
  attributes_.clear();
  if ((flags_ & XML_END_TAG) != 0) return attributes_;
  // The same walk as CopyTag's, over the tag as copied: a quote right after '=' opens a value.
  const size_t end = tagLength_;
  char lastAbove20 = '\0';
  size_t equals = std::string::npos;
  for (size_t i = 0; i < end; ++i) {
    const char c = token_[i];
    if (IsQuote(c) && lastAbove20 == '=') {
      const size_t close = token_.find(c, i + 1);
      if (close == std::string::npos || close >= end) break;  // a value cut off by a '<'
      // The name is the run of bytes above 0x20 that ends just before the '='.
      size_t nameStart = equals;
      while (nameStart > 0 && IsNameOfAttribute(token_[nameStart - 1])) --nameStart;
      attributes_.push_back({nameStart, equals, i + 1, close});
      i = close;
      lastAbove20 = c;
      continue;
    }
    if (c == '=') equals = i;
    if (IsAbove20(c)) lastAbove20 = c;
  }
  return attributes_;
}

uint32_t CXmlReader::GetAttrCount() const { return static_cast<uint32_t>(Attributes().size()); }

std::string CXmlReader::GetAttrName(uint32_t i) const {
  const std::vector<Attribute>& attributes = Attributes();
  if (i >= attributes.size()) return {};
  return token_.substr(attributes[i].nameStart, attributes[i].nameEnd - attributes[i].nameStart);
}

std::string CXmlReader::GetAttrValue(uint32_t i) const {
  const std::vector<Attribute>& attributes = Attributes();
  if (i >= attributes.size()) return {};
  const Attribute& a = attributes[i];
  return DecodeXmlEntities(std::string_view(token_).substr(a.valueStart, a.valueEnd - a.valueStart), '\0',
                           encoding_);
}

namespace {

// Whether a character that code page 936 lacks is kept as a numeric reference: every character
// from U+00A0 on but surrogates and the two non-characters that XML refuses.
bool IsReferable(uint32_t codePoint) {
  return codePoint >= 0xA0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF) &&
         codePoint != 0xFFFE && codePoint != 0xFFFF;
}

void AppendReference(std::string& out, uint32_t codePoint) {
  char digits[8];
  const char* const end = std::to_chars(std::begin(digits), std::end(digits), codePoint).ptr;
  out.append("&#").append(std::string_view(digits, static_cast<size_t>(end - digits))).push_back(';');
}

// The GB2312 bytes of a code point, or its reference when it has none.
void AppendGbCode(std::string& out, uint32_t codePoint) {
  const int32_t code = UnicodeToGbCode(codePoint);
  if (code >= 0x100) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    out.append(bytes, 2);
  } else if (code >= 0) {
    out.push_back(static_cast<char>(code));
  } else if (IsReferable(codePoint)) {
    AppendReference(out, codePoint);
  }
}

// The code point of a GB18030 four-byte sequence above U+FFFF, whose bytes follow one another
// in order from U+10000 on; nothing for the sequences of the basic plane.
std::optional<uint32_t> SupplementaryCodePoint(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  if (byte(0) < 0x90) return std::nullopt;
  const uint32_t index =
      (((byte(0) - 0x90) * 10 + byte(1) - 0x30) * 126 + byte(2) - 0x81) * 10 + byte(3) - 0x30;
  return index <= 0x10FFFF - 0x10000 ? std::optional<uint32_t>(0x10000 + index) : std::nullopt;
}

}  // namespace

namespace {

// The code point of a character reference whose "&#" has been read, and the bytes it takes up to
// its ';'; nothing when the bytes are no reference.
std::optional<std::pair<uint32_t, size_t>> CharacterReference(std::string_view rest) {
  const bool hex = rest.starts_with('x');
  size_t i = hex ? 1 : 0;
  uint32_t codePoint = 0;
  const size_t digitsStart = i;
  for (; i < rest.size() && rest[i] != ';'; ++i) {
    const char c = rest[i];
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f') {
      digit = AsciiLower(c) - 'a' + 10;
    }
    if (digit < 0) return std::nullopt;
    // Past the last code point the value only has to stay too large.
    codePoint = std::min<uint32_t>(codePoint * (hex ? 16 : 10) + static_cast<uint32_t>(digit), 0x110000);
  }
  if (i == digitsStart || i == rest.size()) return std::nullopt;
  return std::pair{codePoint, i + 1};
}

void AppendCharacter(std::string& out, uint32_t codePoint, XmlEncoding encoding) {
  // Only what XML counts as a character: no control character but tab, line feed and carriage
  // return, no surrogate, neither U+FFFE nor U+FFFF, nothing past U+10FFFF.
  const bool isChar = codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD ||
                      (codePoint >= 0x20 && codePoint <= 0xD7FF) ||
                      (codePoint >= 0xE000 && codePoint <= 0xFFFD) ||
                      (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
  if (!isChar) return;
  if (encoding == XmlEncoding::kUtf8) {
    AppendUtf8(out, codePoint);
  } else {
    AppendGbCode(out, codePoint);
  }
}

}  // namespace

std::string DecodeXmlEntities(std::string_view bytes, char terminator, XmlEncoding encoding) {
  std::string out;
  AppendDecodedXmlEntities(out, bytes.substr(0, bytes.find(terminator)), encoding);
  return out;
}

void AppendDecodedXmlEntities(std::string& out, std::string_view bytes, XmlEncoding encoding) {
  struct Entity {
    std::string_view name;
    char value;
  };
  static constexpr Entity kEntities[] = {{"gt;", '>'}, {"lt;", '<'}, {"amp;", '&'}, {"quot;", '"'}};
  out.reserve(out.size() + bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t amp = bytes.find('&', i);
    out.append(bytes.substr(i, amp == std::string_view::npos ? bytes.size() - i : amp - i));
    if (amp == std::string_view::npos) break;
    i = amp + 1;
    if (bytes.substr(i, 1) == "#") {
      if (const auto reference = CharacterReference(bytes.substr(i + 1))) {
        AppendCharacter(out, reference->first, encoding);
        i += 1 + reference->second;
        continue;
      }
    }
    char value = '&';
    for (const Entity& e : kEntities) {
      if (bytes.substr(i, e.name.size()) == e.name) {
        value = e.value;
        i += e.name.size();
        break;
      }
    }
    out.push_back(value);
  }
}

std::string DocumentText(std::string_view text, XmlEncoding encoding) {
  std::string out;
  AppendDocumentText(out, text, encoding);
  return out;
}

namespace {

void AppendUtf8AsDocumentGb(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t ascii = at;
    while (at < utf8.size() && static_cast<unsigned char>(utf8[at]) < 0x80) ++at;
    out.append(utf8.substr(ascii, at - ascii));
    if (at == utf8.size()) return;
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length == 0) {
      // The rest goes as the code page conversion takes it: up to the first invalid sequence.
      AppendUtf8AsGb(out, utf8.substr(at));
      return;
    }
    at += length;
    AppendGbCode(out, codePoint);
  }
}

void AppendGbAsDocumentGb(std::string& out, std::string_view gb) {
  const auto lead = [&](size_t i) {
    return i < gb.size() && static_cast<unsigned char>(gb[i]) >= 0x81 &&
           static_cast<unsigned char>(gb[i]) <= 0xFE;
  };
  const auto digit = [&](size_t i) { return i < gb.size() && gb[i] >= '0' && gb[i] <= '9'; };
  out.reserve(out.size() + gb.size());
  size_t done = 0;  // the bytes before it are written
  size_t i = 0;
  while (i < gb.size()) {
    if (!lead(i)) {
      ++i;
    } else if (digit(i + 1) && lead(i + 2) && digit(i + 3)) {
      out.append(gb.substr(done, i - done));
      if (const auto codePoint = SupplementaryCodePoint(gb.substr(i, 4))) AppendReference(out, *codePoint);
      i += 4;
      done = i;
    } else {
      // A double-byte character (or a stray lead byte with whatever follows it) stays whole.
      i = std::min(i + 2, gb.size());
    }
  }
  out.append(gb.substr(done));
}

}  // namespace

void AppendDocumentText(std::string& out, std::string_view text, XmlEncoding encoding) {
  if (encoding == XmlEncoding::kUtf8) {
    AppendUtf8AsDocumentGb(out, text);
  } else {
    AppendGbAsDocumentGb(out, text);
  }
}

bool IsStartTagNamed(const CXmlReader& reader, std::string_view name) {
  const std::string_view token = reader.Token();
  return (reader.GetFlags() & XML_END_TAG) == 0 && token.size() > name.size() && token.starts_with(name) &&
         static_cast<unsigned char>(token[name.size()]) <= 0x20;
}

void CEncodingWatch::Observe(const CXmlReader& reader) {
  if ((reader.GetFlags() & XML_END_TAG) != 0 || !EqualsNoCase(reader.GetName(), "?xml")) return;
  const uint32_t count = reader.GetAttrCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (AsciiLowercase(reader.GetAttrName(i)) != "encoding") continue;
    const std::string value = AsciiLowercase(reader.GetAttrValue(i));
    if (value == "utf-8") {
      encoding_ = XmlEncoding::kUtf8;
      return;
    }
    if (IsCodePage936(value)) {
      encoding_ = XmlEncoding::kGb2312;
      return;
    }
  }
}

XmlEncoding DetectXmlEncoding(CXmlReader& reader) {
  CEncodingWatch watch;
  while (reader.NextToken()) watch.Observe(reader);
  return watch.Encoding();
}

void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace quorlane
