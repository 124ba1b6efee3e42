// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct sqlite3;

namespace quorlane {

// The name under which RegisterSearchTokenizer makes the tokenizer of search/tokenizer.h known
// to FTS5: a table made with tokenize='quorlane_cjk' indexes and queries through it.
inline constexpr const char* kSearchTokenizerName = "quorlane_cjk";

// Registers the tokenizer on one connection, which must be open on an engine with FTS5. Every
// connection that reads or writes such a table needs it. Returns the engine's result code.
[[nodiscard]] int RegisterSearchTokenizer(sqlite3* connection);

}  // namespace quorlane
