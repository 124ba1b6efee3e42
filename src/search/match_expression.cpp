// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/match_expression.h"

#include "search/tokenizer.h"

namespace quorlane {

std::string MatchExpression(std::string_view userText) {
  std::string expression;
  ForEachRun(userText, [&](const TextRun& run) {
    if (!expression.empty()) expression += ' ';
    // Folded runs hold only letters, digits, ideographs and pictographs; the quoting is what
    // makes them text.
    expression += '"';
    expression += run.folded;
    expression += '"';
    if (run.kind == CharacterClass::kIdeograph && run.characters.size() == 1) expression += '*';
    return 0;
  });
  return expression;
}

}  // namespace quorlane
