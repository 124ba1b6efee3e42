// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// The FTS5 MATCH expression for what a user typed into a search box: every word and every run
// of ideographs becomes one quoted FTS5 string, all of which must match, so quotes, operators
// (AND, OR, NOT, NEAR, *, ^, column filters) and brackets in the input are plain text. A run
// of two or more ideographs matches as the phrase of its pairs; a single ideograph is a
// prefix query, since documents index it as the start of a pair. Empty when the input has no
// token, which matches nothing.
std::string MatchExpression(std::string_view userText);

}  // namespace quorlane
