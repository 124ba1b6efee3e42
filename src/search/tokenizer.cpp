// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/tokenizer.h"

#include <string>
#include <vector>

#include "base/codepage.h"

namespace quorlane {
namespace {

// Splits text into the folded tokens that both indexing and querying compare. ForEachRun reads one
// character at a time through ReadCharacter, which resolves numeric references, UTF-8, width and
// case, and gathers neighbours of one class into a run. Tokenize turns each run into tokens:
// overlapping pairs for ideographs, a single token for the others. Each token carries its place in
// the source bytes, so callers can cut the original text. A nonzero result from a callback stops
// the work and is passed back.
constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;

struct Scanned {
  char32_t codePoint;  // kInvalid for a byte that starts no valid character
  size_t end;
};

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Shortest-form UTF-8 only: overlong forms, surrogates and cut sequences are invalid.
Scanned DecodeUtf8(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, at + 1};
  size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  // C0 and C1 could only begin overlong forms, so they are no lead bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return {kInvalid, at + 1};
  }
  if (text.size() - at < length) return {kInvalid, at + 1};
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80) return {kInvalid, at + 1};
    c = (c << 6) | (next & 0x3Fu);
  }
  // The continuation bytes can be well formed and the value still wrong: E0 80 AF decodes to 0x2F,
  // below the 0x800 that three bytes must reach, and F4 90 80 80 gives 0x110000.
  if (c < least || c > kLastCodePoint || IsSurrogate(c)) return {kInvalid, at + 1};
  return {c, at + length};
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "&#NNNN;" or "&#xHHHH;" at `at`; nothing unless it names a character.
bool DecodeReference(std::string_view text, size_t at, Scanned& out) {
  // The shortest reference, such as "&#9;", has four bytes, so the check also covers the read of
  // text[i] below.
  if (text.size() - at < 4 || text[at] != '&' || text[at + 1] != '#') return false;
  size_t i = at + 2;
  const bool hex = text[i] == 'x' || text[i] == 'X';
  if (hex) ++i;
  const size_t digitsStart = i;
  char32_t value = 0;
  for (int digit = 0; i < text.size() && (digit = DigitValue(text[i], hex)) >= 0; ++i) {
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    // Tested after each digit, so the value cannot overflow however long the number is.
    if (value > kLastCodePoint) return false;
  }
  if (i == digitsStart || i >= text.size() || text[i] != ';' || value == 0 || IsSurrogate(value))
    return false;
  out = {value, i + 1};
  return true;
}

// Full-width ASCII forms and the ideographic space are their ASCII characters.
char32_t FoldWidth(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  if (c == 0x3000) return ' ';
  return c;
}

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }
bool IsEven(char32_t c) { return (c & 1u) == 0; }

// Simple case folding for the blocks where the tokenizer promises it.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  // U+00D7 is the multiplication sign, which sits among the capitals without being a letter.
  if (InRange(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  if (InRange(c, 0x100, 0x17F)) {
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    // Capital and small letters alternate here, but which of them is even changes along the block:
    // 0x100 folds to 0x101, while 0x139 folds to 0x13A.
    const bool evenUpper = InRange(c, 0x100, 0x137) || InRange(c, 0x14A, 0x177);
    const bool oddUpper = InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149) return c;
    if ((evenUpper && IsEven(c)) || (oddUpper && !IsEven(c))) return c + 1;
    return c;
  }
  if (InRange(c, 0x386, 0x3AB)) {
    if (c == 0x386) return 0x3AC;
    if (InRange(c, 0x388, 0x38A)) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (InRange(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
    return c;
  }
  // The final sigma folds to the ordinary one, so a Greek word matches whichever form it is
  // written with.
  if (c == 0x3C2) return 0x3C3;
  if (InRange(c, 0x400, 0x40F)) return c + 0x50;
  if (InRange(c, 0x410, 0x42F)) return c + 0x20;
  if (InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x4FF)) {
    return IsEven(c) ? c + 1 : c;
  }
  if (c == 0x4C0) return 0x4CF;
  // The parity is reversed in this stretch: 0x4C1 is the capital of 0x4C2.
  if (InRange(c, 0x4C1, 0x4CE)) return IsEven(c) ? c : c + 1;
  if (c == 0x1E9E) return 0xDF;
  if (InRange(c, 0x1E00, 0x1E95) || InRange(c, 0x1EA0, 0x1EFF)) return IsEven(c) ? c + 1 : c;
  return c;
}

// Combining marks (U+0300 to U+036F) count as word characters, so a letter written with a separate
// accent does not split its word.
bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c == 0xAA || c == 0xB5 || c == 0xBA || InRange(c, 0xC0, 0xD6) || InRange(c, 0xD8, 0xF6) ||
         InRange(c, 0xF8, 0x24F) || InRange(c, 0x300, 0x36F) || c == 0x386 || InRange(c, 0x388, 0x3FF) ||
         InRange(c, 0x400, 0x481) || InRange(c, 0x48A, 0x52F) || InRange(c, 0x1E00, 0x1EFF);
}

// Kana, bopomofo and hangul share the class with the ideographs, so a run that mixes them is
// paired across the scripts. The katakana middle dot, U+30FB, is left out and separates.
bool IsIdeograph(char32_t c) {
  return InRange(c, 0x3005, 0x3007) || InRange(c, 0x3021, 0x3029) ||  // iteration marks, numerals
         InRange(c, 0x3041, 0x3096) || InRange(c, 0x309D, 0x309F) ||  // hiragana
         InRange(c, 0x30A1, 0x30FA) || InRange(c, 0x30FC, 0x30FF) ||  // katakana
         InRange(c, 0x3105, 0x312F) || InRange(c, 0x31A0, 0x31BF) ||  // bopomofo
         InRange(c, 0x31F0, 0x31FF) || InRange(c, 0x3400, 0x4DBF) ||  // small katakana, extension A
         InRange(c, 0x4E00, 0x9FFF) ||                                // unified ideographs
         InRange(c, 0x1100, 0x11FF) || InRange(c, 0x3131, 0x318E) ||  // hangul jamo
         InRange(c, 0xA960, 0xA97F) || InRange(c, 0xAC00, 0xD7A3) ||  // hangul syllables
         InRange(c, 0xF900, 0xFAFF) ||                                // compatibility ideographs
         InRange(c, 0xFF66, 0xFF9F) || InRange(c, 0xFFA0, 0xFFDC) ||  // half-width kana, hangul
         InRange(c, 0x20000, 0x323AF);  // extensions B to H, compatibility supplement
}

bool IsPictograph(char32_t c) {
  return InRange(c, 0x2600, 0x27BF) ||  // miscellaneous symbols, dingbats
         InRange(c, 0x1F000, 0x1FAFF);  // game pieces, emoji and their supplements
}

struct Character {
  CharacterClass kind;
  char32_t folded;
  size_t end;
};

Character ReadCharacter(std::string_view text, size_t at) {
  Scanned scanned{};
  // The reference is tried first, since '&' alone would be a separator. "&#65;" reads as one 'a'
  // whose end lies after the semicolon, so a mark in the source encloses the whole reference.
  if (!DecodeReference(text, at, scanned)) scanned = DecodeUtf8(text, at);
  if (scanned.codePoint == kInvalid) return {CharacterClass::kSeparator, 0, scanned.end};
  const char32_t c = FoldWidth(scanned.codePoint);
  if (IsIdeograph(c)) return {CharacterClass::kIdeograph, c, scanned.end};
  if (IsWordCharacter(c)) return {CharacterClass::kWord, FoldCase(c), scanned.end};
  if (IsPictograph(c)) return {CharacterClass::kPictograph, c, scanned.end};
  return {CharacterClass::kSeparator, c, scanned.end};
}

// The pairs of an ideograph run, then in a document the run's last character alone.
int TokenizeIdeographs(const TextRun& run, TokenizeMode mode, const std::function<int(const Token&)>& take) {
  const size_t n = run.characters.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const RunCharacter& first = run.characters[i];
    // A pair ends where the third character begins, or with the run when there is none.
    const size_t foldedEnd = i + 2 < n ? run.characters[i + 2].foldedStart : run.folded.size();
    const Token pair{run.folded.substr(first.foldedStart, foldedEnd - first.foldedStart), first.sourceStart,
                     run.characters[i + 1].sourceEnd};
    if (const int rc = take(pair); rc != 0) return rc;
  }
  // The final single is there so that a one-ideograph query finds a run's last character too. A
  // longer query leaves it out, or it would match only at the end of a run.
  if (mode == TokenizeMode::kQuery && n > 1) return 0;
  const RunCharacter& last = run.characters[n - 1];
  return take({RunCharacterText(run, n - 1), last.sourceStart, last.sourceEnd});
}

}  // namespace

// Only the start of each character is stored; its end is the next one's start, or the end of the
// run.
std::string_view RunCharacterText(const TextRun& run, size_t i) {
  const size_t start = run.characters[i].foldedStart;
  const size_t end = i + 1 < run.characters.size() ? run.characters[i + 1].foldedStart : run.folded.size();
  return run.folded.substr(start, end - start);
}

int ForEachRun(std::string_view text, const std::function<int(const TextRun&)>& take) {
  std::string folded;
  std::vector<RunCharacter> characters;
  CharacterClass kind = CharacterClass::kSeparator;
  // Both buffers are emptied for the next run, so a callback must copy whatever it keeps.
  // Separators are never stored, so flushing after them does nothing.
  auto flush = [&]() {
    if (characters.empty()) return 0;
    const int rc = take({kind, folded, characters});
    folded.clear();
    characters.clear();
    return rc;
  };
  size_t at = 0;
  while (at < text.size()) {
    const Character c = ReadCharacter(text, at);
    // A pictograph ends the run even after another one, so each becomes a token of its own.
    if (c.kind != kind || c.kind == CharacterClass::kPictograph) {
      if (const int rc = flush(); rc != 0) return rc;
      // Set only after the flush, which still hands out the finished run under its old class.
      kind = c.kind;
    }
    if (c.kind != CharacterClass::kSeparator) {
      // The size before appending is this character's offset in the folded text, so the order of
      // these two calls matters.
      characters.push_back({folded.size(), at, c.end});
      AppendUtf8(folded, c.folded);
    }
    at = c.end;
  }
  // The text may end inside a run, which no change of class has flushed yet.
  return flush();
}

int Tokenize(std::string_view text, TokenizeMode mode, const std::function<int(const Token&)>& take) {
  return ForEachRun(text, [&](const TextRun& run) {
    if (run.kind == CharacterClass::kIdeograph) return TokenizeIdeographs(run, mode, take);
    return take({run.folded, run.characters.front().sourceStart, run.characters.back().sourceEnd});
  });
}

}  // namespace quorlane
