// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorlane {

struct SnippetMarks {
  std::string_view matchStart;
  std::string_view matchEnd;
  std::string_view ellipsis;
  int tokens = 32;  // the window's length, 1 to 64
};

// The snippet of a found row, chosen and marked as FTS5's snippet() does with the query that
// MatchExpression makes of userText: of all columns, the window of `tokens` tokens that holds
// the most different phrases (sentence starts and the column's start preferred), the matches in
// it marked, an ellipsis where the column goes on. Made from the row's text, so that no FTS5
// query runs per hit.
std::string Snippet(std::span<const std::string_view> columns, std::string_view userText,
                    const SnippetMarks& marks);

}  // namespace quorlane
