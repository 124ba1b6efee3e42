// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace quorlane {

// The text run of an article page that carries the expected headline.
struct TitleRun {
  std::string text;  // the run's bytes as they stand in the page
  size_t first = 0;  // position of its first byte in the page
  size_t last = 0;   // position of its last byte in the page
};

// Longest run between a ">" and the next "<" that is looked at as a headline.
inline constexpr size_t kLongestTitleRun = 512;
// The most its characters, words and tags may weigh (the bytes of a stored title less one):
// white space and punctuation between them do not count.
inline constexpr size_t kLongestHeadline = 126;

// Walks the body of page for the first text run outside links that matches expectedTitle:
// equal to it once both are reduced to their headline keys, or sharing at least three quarters
// of the title's units in order. Empty when no run matches. The aligner's diagnostic lines go to
// sink.
std::optional<TitleRun> FindTitleRun(std::string_view page, std::string_view expectedTitle,
                                     DiagnosticsSink& sink);

// What the headline comparison looks at in a text, as a string of two-byte units: a double-byte
// character stands for itself; an ASCII word (letters and digits, case folded) for a code that
// the words of the expected title number, every other word for one code of its own; other ASCII
// bytes only part words. A character reference counts as the character it names (nothing when
// code page 936 lacks it, as the feed readers drop it), a named one as a word break; a tag is a
// word break that weighs all its bytes.
class HeadlineKeys {
 public:
  explicit HeadlineKeys(std::string_view title);

  struct Key {
    std::string units;
    size_t weight = 0;  // bytes of its characters and words; 8 or fewer are never compared
  };
  const Key& Title() const { return title_; }
  Key Of(std::string_view text) const;

 private:
  std::vector<std::string> words_;  // of the title, folded, each once
  Key title_;
};

}  // namespace quorlane
