// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace quorlane {

// How the full-text tokenizer reads UTF-8 text. Before anything else, numeric character
// references (&#20013; &#x4E2D;) are decoded and full-width forms (U+FF01-U+FF5E, U+3000) fold
// to ASCII; invalid UTF-8 is skipped one byte at a time. Then every character is one of:
//  - a word character: ASCII letters and digits, the Latin letters up to Latin Extended-B and
//    Latin Extended Additional, Greek and Cyrillic, folded to lower case (simple case folding
//    of Latin-1, Latin Extended-A, Latin Extended Additional, Greek and Cyrillic);
//  - an ideograph: CJK ideographs (the unified block, extensions A to H, both compatibility
//    blocks), kana and hangul, which write without spaces between words as Chinese does;
//  - a pictograph: emoji and the other pictographic symbols, each a run of its own, as they
//    stand between words as words do;
//  - a separator: everything else (spaces, punctuation, other symbols).
enum class CharacterClass : unsigned char { kSeparator, kWord, kIdeograph, kPictograph };

// One character of a run: where its folded form starts in the run's text, and the bytes of
// the source text it was read from.
struct RunCharacter {
  size_t foldedStart;
  size_t sourceStart;
  size_t sourceEnd;
};

// A maximal run of word characters or of ideographs, or one pictograph, folded to UTF-8. Valid
// during the call.
struct TextRun {
  CharacterClass kind;
  std::string_view folded;
  std::span<const RunCharacter> characters;
};

// Calls take for every run of the text in order; a non-zero return stops and is returned.
int ForEachRun(std::string_view text, const std::function<int(const TextRun&)>& take);

// The text of character i of a run, folded.
std::string_view RunCharacterText(const TextRun& run, size_t i);

// The indexed terms. A word run, and a pictograph, is one token. An ideograph run of n characters gives in a
// document its n-1 overlapping pairs, one position each, and then its last character alone;
// in a query its n-1 pairs (the phrase that matches the run), or the character alone for n = 1.
// A single character is found in a document as the start of a pair or as the last of a run,
// so a one-character query is a prefix query on the character (see MatchExpression). This
// matches the same texts as indexing every character beside its pair, with half the entries.
enum class TokenizeMode { kDocument, kQuery };

struct Token {
  std::string_view text;  // folded UTF-8, valid during the call
  size_t sourceStart;     // the bytes of the source text it covers
  size_t sourceEnd;
};

// Calls take for every token of the text in order; a non-zero return stops and is returned.
int Tokenize(std::string_view text, TokenizeMode mode, const std::function<int(const Token&)>& take);

}  // namespace quorlane
