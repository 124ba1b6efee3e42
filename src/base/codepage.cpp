// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace quorlane {

namespace {

struct Pair {
  uint16_t code;
  uint16_t unicode;
};

constexpr Pair kPairs[] = {
#include "base/cp936_table.inc"
};

constexpr uint16_t kUnmapped = 0xFFFF;  // U+FFFF is no character, and no code is 0xFFFF

// Both directions indexed directly; built once, read-only afterwards.
struct Tables {
  std::array<uint16_t, 0x10000> toUnicode;
  std::array<uint16_t, 0x10000> toCode;
  Tables() {
    toUnicode.fill(kUnmapped);
    toCode.fill(kUnmapped);
    for (const Pair& p : kPairs) {
      toUnicode[p.code] = p.unicode;
      toCode[p.unicode] = p.code;
    }
  }
};

const Tables& GetTables() {
  static const auto tables = std::make_unique<const Tables>();
  return *tables;
}

// Writes the code's one or two bytes at w; returns the position after them.
char* PutCode(char* w, uint16_t code) {
  if (code >= 0x100) *w++ = static_cast<char>(code >> 8);
  *w++ = static_cast<char>(code & 0xFF);
  return w;
}

// Writes the UTF-8 form of a code point below 0x110000 at w; returns the position after it.
char* PutUtf8(char* w, uint32_t codePoint) {
  if (codePoint < 0x80) {
    *w++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *w++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *w++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *w++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *w++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *w++ = static_cast<char>(0xF0 | (codePoint >> 18));
    *w++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *w++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return w;
}

// The number of ASCII bytes that text starts with, taken eight at a time.
size_t AsciiRunLength(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Length of the RFC 2279 sequence that starts with lead, 0 for a byte that cannot lead.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // continuation bytes, and the overlong 0xC0 and 0xC1
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 0;
}

// Smallest second byte of a sequence that is not overlong, by length.
unsigned char MinimumSecond(int length, unsigned char lead) {
  static constexpr unsigned char kMinimum[7] = {0, 0, 0x80, 0xA0, 0x90, 0x88, 0x84};
  static constexpr unsigned char kFirstLead[7] = {0, 0, 0xC2, 0xE0, 0xF0, 0xF8, 0xFC};
  return lead == kFirstLead[length] && length > 2 ? kMinimum[length] : 0x80;
}

// Copies the ASCII run at i as it stands and moves both positions past it; false at the end.
bool CopyAsciiRun(std::string_view text, size_t& i, char*& w) {
  const size_t ascii = AsciiRunLength(text.substr(i));
  std::memcpy(w, text.data() + i, ascii);
  w += ascii;
  i += ascii;
  return i < text.size();
}

}  // namespace

int32_t GbCodeToUnicode(uint16_t code) {
  const uint16_t u = GetTables().toUnicode[code];
  return u == kUnmapped ? -1 : u;
}

int32_t UnicodeToGbCode(uint32_t codePoint) {
  if (codePoint > 0xFFFF) return -1;
  const uint16_t code = GetTables().toCode[codePoint];
  return code == kUnmapped ? -1 : code;
}

void AppendUtf8AsGb(std::string& out, std::string_view utf8) {
  const Tables& tables = GetTables();
  // No sequence gives more bytes than it has, so the text's own size is enough.
  const size_t start = out.size();
  out.resize(start + utf8.size());
  char* const begin = out.data() + start;
  char* w = begin;
  size_t i = 0;
  while (i < utf8.size()) {
    if (!CopyAsciiRun(utf8, i, w)) break;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = SequenceLength(lead);
    if (length == 0 || i + static_cast<size_t>(length) > utf8.size()) break;
    uint32_t codePoint = lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if (c < (k == 1 ? MinimumSecond(length, lead) : 0x80) || c > 0xBF) {
        valid = false;
        break;
      }
      codePoint = (codePoint << 6) | (c & 0x3F);
    }
    if (!valid) break;
    i += static_cast<size_t>(length);
    if (codePoint <= 0xFFFF && tables.toCode[codePoint] != kUnmapped) {
      w = PutCode(w, tables.toCode[codePoint]);
    }
  }
  out.resize(start + static_cast<size_t>(w - begin));
}

std::string Utf8ToGb(std::string_view utf8) {
  std::string out;
  AppendUtf8AsGb(out, utf8);
  return out;
}

void AppendGbCharacter(std::string& out, uint32_t codePoint) {
  const int32_t code = UnicodeToGbCode(codePoint);
  if (code < 0) return;
  char bytes[2];
  out.append(bytes, static_cast<size_t>(PutCode(bytes, static_cast<uint16_t>(code)) - bytes));
}

void AppendWithoutFourByteSequences(std::string& out, std::string_view gb) {
  const auto lead = [&](size_t i) {
    return i < gb.size() && static_cast<unsigned char>(gb[i]) >= 0x81 &&
           static_cast<unsigned char>(gb[i]) <= 0xFE;
  };
  const auto digit = [&](size_t i) { return i < gb.size() && gb[i] >= '0' && gb[i] <= '9'; };
  out.reserve(out.size() + gb.size());
  size_t i = 0;
  while (i < gb.size()) {
    if (!lead(i)) {
      out.push_back(gb[i++]);
    } else if (digit(i + 1) && lead(i + 2) && digit(i + 3)) {
      i += 4;
    } else {
      // A double-byte character (or a stray lead byte with whatever follows it) stays whole.
      const size_t n = std::min<size_t>(2, gb.size() - i);
      out.append(gb.substr(i, n));
      i += n;
    }
  }
}

std::string WithoutFourByteSequences(std::string_view gb) {
  std::string out;
  AppendWithoutFourByteSequences(out, gb);
  return out;
}

std::string_view GbPrefix(std::string_view gb, size_t maxBytes) {
  size_t end = 0;
  while (end < gb.size()) {
    const size_t next = end + (static_cast<unsigned char>(gb[end]) >= 0x81 ? 2 : 1);
    if (next > maxBytes) break;
    end = next;
  }
  return gb.substr(0, std::min(end, gb.size()));
}

void AppendUtf8(std::string& out, uint32_t codePoint) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(PutUtf8(bytes, codePoint) - bytes));
}

std::string GbToUtf8(std::string_view gb) {
  constexpr uint32_t kReplacement = 0xFFFD;
  const size_t leadingAscii = AsciiRunLength(gb);
  if (leadingAscii == gb.size()) return std::string(gb);
  const Tables& tables = GetTables();
  // Every byte gives at most three: a double-byte character three, 0x80 (the euro sign) three.
  std::string out(leadingAscii + (gb.size() - leadingAscii) * 3, '\0');
  char* const begin = out.data();
  char* w = begin;
  size_t i = 0;
  while (i < gb.size()) {
    if (!CopyAsciiRun(gb, i, w)) break;
    const auto lead = static_cast<unsigned char>(gb[i]);
    uint16_t code = lead;
    size_t length = 1;
    if (lead >= 0x81 && lead <= 0xFE) {
      if (i + 1 < gb.size()) {
        code = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(gb[i + 1]));
        length = 2;
      }
      if (length == 1 || tables.toUnicode[code] == kUnmapped) {
        // A cut or unmapped pair: replace the lead byte and read on from the next byte.
        w = PutUtf8(w, kReplacement);
        ++i;
        continue;
      }
    }
    const uint16_t u = tables.toUnicode[code];
    w = PutUtf8(w, u == kUnmapped ? kReplacement : u);
    i += length;
  }
  out.resize(static_cast<size_t>(w - begin));
  // The room left for the worst case would otherwise stay with a text that is kept.
  out.shrink_to_fit();
  return out;
}

}  // namespace quorlane
