// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

struct sqlite3;

namespace quorlane {

// The name under which RegisterSearchTokenizer makes the tokenizer of search/tokenizer.h known
// to FTS5: a table made with tokenize='quorlane_cjk' indexes and queries through it.
inline constexpr const char* kSearchTokenizerName = "quorlane_cjk";

// With the argument "lengths" (tokenize='quorlane_cjk lengths'), every column value of a
// document ends with this term at the position of the value's last token (as a second token
// there, so the value's size is as it was), and a query for exactly this text finds it: the rank
// reads a row's length from the instances of this term instead of looking the row's size up. No text yields
// it otherwise, control characters being separators.
inline constexpr std::string_view kLengthMarker = "\x01";

// Registers the tokenizer on one connection, which must be open on an engine with FTS5. Every
// connection that reads or writes such a table needs it. Returns the engine's result code.
[[nodiscard]] int RegisterSearchTokenizer(sqlite3* connection);

}  // namespace quorlane
