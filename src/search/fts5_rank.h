// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct sqlite3;

namespace quorlane {

// The FTS5 function under which RegisterSearchRank makes the rank of the index known.
inline constexpr const char* kSearchRankName = "quorlane_rank";

// Registers on one connection an FTS5 function quorlane_rank(table, weight...) over a table made
// with tokenize='quorlane_cjk lengths': FTS5's bm25 of the row (k1 1.2, b 0.75, one weight per
// column, lower is better), with the row's length read from the length markers instead of the
// table's sizes, which cost a lookup per row. The query's last phrase must be the marker
// (kLengthMarker), ANDed to the user's query; it counts in no score. Returns the engine's result
// code.
[[nodiscard]] int RegisterSearchRank(sqlite3* connection);

}  // namespace quorlane
