// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/snippet.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "search/tokenizer.h"

namespace quorlane {
namespace {

// Cuts the excerpt shown for a search hit out of the row's own columns and marks the matches in
// it. Snippet turns the user's text into phrases, has Read tokenize each column and find where the
// phrases occur, and rates a window at each occurrence with Score. Write then cuts the best window
// out of the original bytes. Read keeps occurrences and sentence starts in rising order, which the
// later steps depend on. All offsets are into the caller's text, which must stay alive until Write
// returns.
constexpr int kMaxTokens = 64;

// One quoted string of the match expression: its query tokens, in order; a single ideograph
// matches every token it begins.
struct Phrase {
  // Folded as the column's tokens are, so the two compare byte for byte.
  std::vector<std::string> tokens;
  bool prefix = false;
};

std::vector<Phrase> Phrases(std::string_view userText) {
  std::vector<Phrase> phrases;
  ForEachRun(userText, [&](const TextRun& run) {
    Phrase phrase;
    // A document holds ideographs as overlapping pairs, so a lone one is seldom a token by itself.
    // For the run ABC the tokens are AB, BC and C, and the query B has to match the beginning of
    // BC.
    phrase.prefix = run.kind == CharacterClass::kIdeograph && run.characters.size() == 1;
    Tokenize(run.folded, TokenizeMode::kQuery, [&](const Token& token) {
      phrase.tokens.emplace_back(token.text);
      return 0;
    });
    phrases.push_back(std::move(phrase));
    return 0;
  });
  return phrases;
}

// The text is folded for comparing, while start and end are byte offsets into the unfolded column,
// end exclusive.
struct ColumnToken {
  std::string text;
  size_t start;
  size_t end;
};

// One occurrence of a phrase: its index in the phrase list, its first token and its length in
// tokens.
struct Instance {
  size_t phrase;
  int position;
  int size;
};

struct Column {
  std::string_view text;
  std::vector<ColumnToken> tokens;
  std::vector<Instance> instances;  // by position
  std::vector<int> sentences;       // the positions that start a sentence
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tokenizes once, then tries every phrase at every token. The outer loop goes by token, and that
// is what leaves the instances sorted by position.
Column Read(std::string_view text, const std::vector<Phrase>& phrases) {
  Column column{text, {}, {}, {}};
  Tokenize(text, TokenizeMode::kDocument, [&](const Token& token) {
    // A sentence starts the column, and after '.' or ':' and a blank.
    size_t i = token.sourceStart;
    while (i > 0 && IsBlank(text[i - 1])) --i;
    if (column.tokens.empty() ||
        (i < token.sourceStart && i > 0 && (text[i - 1] == '.' || text[i - 1] == ':')))
      column.sentences.push_back(static_cast<int>(column.tokens.size()));
    column.tokens.push_back({std::string(token.text), token.sourceStart, token.sourceEnd});
    return 0;
  });
  const auto& tokens = column.tokens;
  for (size_t at = 0; at < tokens.size(); ++at) {
    for (size_t p = 0; p < phrases.size(); ++p) {
      const Phrase& phrase = phrases[p];
      // A phrase that would run past the last token cannot match here, and skipping it keeps at +
      // k in range below.
      if (phrase.tokens.empty() || at + phrase.tokens.size() > tokens.size()) continue;
      bool found = true;
      for (size_t k = 0; k < phrase.tokens.size() && found; ++k) {
        const std::string& have = tokens[at + k].text;
        found = phrase.prefix ? have.starts_with(phrase.tokens[k]) : have == phrase.tokens[k];
      }
      if (found)
        column.instances.push_back({p, static_cast<int>(at), static_cast<int>(phrase.tokens.size())});
    }
  }
  return column;
}

// The window's score: a thousand for every phrase in it, one for every repeat; and where it
// would start to hold its matches in the middle.
int Score(const Column& column, size_t phrases, int from, int tokens, int* start) {
  std::vector<bool> seen(phrases, false);
  int score = 0, first = -1, last = 0;
  for (const Instance& instance : column.instances) {
    if (instance.position < from || instance.position >= static_cast<int64_t>(from) + tokens) continue;
    score += seen[instance.phrase] ? 1 : 1000;
    seen[instance.phrase] = true;
    if (first < 0) first = instance.position;
    last = instance.position + instance.size;
  }
  if (start != nullptr) {
    const auto size = static_cast<int>(column.tokens.size());
    // Half of the tokens the matches leave free goes before them. With 32 tokens and one match at
    // 100 to 101, the start is 100 - (32 - 2) / 2 = 85. In a column of 110 tokens that would
    // overrun, so the start moves back to 78.
    int adjusted = first - (tokens - (last - first)) / 2;
    if (adjusted + tokens > size) adjusted = size - tokens;
    *start = std::max(adjusted, 0);
  }
  return score;
}

// The window's text from its first token (or the column's start) to its last (or the column's
// end), every match marked. Overlapping matches are one, left out whole when it starts before
// the window.
std::string Write(const Column& column, int from, int tokens, const SnippetMarks& marks) {
  struct Span {
    int first, last;
  };
  std::vector<Span> spans;
  for (const Instance& instance : column.instances) {
    const int last = instance.position + instance.size - 1;
    // Merging relies on the instances being in order: matches over tokens 4 to 5 and 5 to 6 become
    // one span, 4 to 6.
    if (!spans.empty() && instance.position <= spans.back().last) {
      spans.back().last = std::max(spans.back().last, last);
    } else {
      spans.push_back({instance.position, last});
    }
  }
  std::string out;
  const auto size = static_cast<int>(column.tokens.size());
  const int last = std::min(from + tokens - 1, size - 1);
  if (from > 0) out += marks.ellipsis;
  size_t offset = from > 0 && from < size ? column.tokens[static_cast<size_t>(from)].start : 0;
  auto span = std::find_if(spans.begin(), spans.end(), [&](const Span& s) { return s.first >= from; });
  for (int position = from; position <= last; ++position) {
    const ColumnToken& token = column.tokens[static_cast<size_t>(position)];
    if (span != spans.end() && span->first == position) {
      out.append(column.text.substr(offset, token.start - offset));
      out += marks.matchStart;
      // A span that runs beyond the window is closed at the window's last token, so every opening
      // mark gets its closing one.
      const int closeAt = std::min(span->last, last);
      const ColumnToken& close = column.tokens[static_cast<size_t>(closeAt)];
      out.append(column.text.substr(token.start, close.end - token.start));
      out += marks.matchEnd;
      offset = close.end;
      // Resumes after the marked tokens, whose text is already written.
      position = closeAt;
      ++span;
    } else if (position == last) {
      out.append(column.text.substr(offset, token.end - offset));
      offset = token.end;
    }
  }
  // A column without tokens has size 0 and last -1, so it also comes here and its text is returned
  // whole.
  if (last >= size - 1) {
    out.append(column.text.substr(std::min(offset, column.text.size())));
  } else {
    out += marks.ellipsis;
  }
  return out;
}

}  // namespace

std::string Snippet(std::span<const std::string_view> columns, std::string_view userText,
                    const SnippetMarks& marks) {
  const std::vector<Phrase> phrases = Phrases(userText);
  const int tokens = std::clamp(marks.tokens, 1, kMaxTokens);
  std::vector<Column> read;
  read.reserve(columns.size());
  int bestScore = 0, bestStart = 0;
  size_t bestColumn = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    const Column& column = read.emplace_back(Read(columns[c], phrases));
    const auto size = static_cast<int>(column.tokens.size());
    // Each match proposes up to two windows: one scored from the match and then shifted to centre
    // it, and one from the start of its sentence. The strict comparisons keep the earlier window
    // on a tie, and with no match at all the snippet begins at the start of the first column.
    for (const Instance& instance : column.instances) {
      int start = 0;
      const int score = Score(column, phrases.size(), instance.position, tokens, &start);
      if (score > bestScore) bestScore = score, bestColumn = c, bestStart = start;
      // The whole column fits in the window, so no other start could show more; it gets no
      // sentence bonus either.
      if (size <= tokens) continue;
      // The sentence that holds the match, from its start, is worth a little more.
      auto sentence = std::upper_bound(column.sentences.begin(), column.sentences.end(), instance.position);
      if (sentence == column.sentences.begin()) continue;
      const int from = *--sentence;
      if (from >= instance.position) continue;
      // The bonus outweighs a repeat (1) but not a further phrase (1000): one phrase from the
      // column's start gives 1120 and loses to two phrases at 2000.
      const int withSentence = Score(column, phrases.size(), from, tokens, nullptr) + (from == 0 ? 120 : 100);
      if (withSentence > bestScore) bestScore = withSentence, bestColumn = c, bestStart = from;
    }
  }
  if (read.empty()) return {};
  return Write(read[bestColumn], bestStart, tokens, marks);
}

}  // namespace quorlane
