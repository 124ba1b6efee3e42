// SPDX-License-Identifier: GPL-3.0-or-later
// Both tokenizer modes and the MATCH expression over any bytes: every token covers bytes of the
// input in order, and every query token is a term that the same text indexes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "search/match_expression.h"
#include "search/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::set<std::string, std::less<>> indexed;
  size_t lastStart = 0;
  quorlane::Tokenize(text, quorlane::TokenizeMode::kDocument, [&](const quorlane::Token& token) {
    if (token.text.empty() || token.sourceStart < lastStart || token.sourceStart >= token.sourceEnd ||
        token.sourceEnd > size) {
      std::abort();
    }
    lastStart = token.sourceStart;
    indexed.emplace(token.text);
    return 0;
  });
  quorlane::Tokenize(text, quorlane::TokenizeMode::kQuery, [&](const quorlane::Token& token) {
    if (indexed.find(token.text) == indexed.end()) std::abort();
    return 0;
  });
  const std::string match = quorlane::MatchExpression(text);
  size_t quotes = 0;
  for (const char c : match) quotes += c == '"' ? 1 : 0;
  if (quotes % 2 != 0 || (match.empty() != indexed.empty())) std::abort();
  return 0;
}
