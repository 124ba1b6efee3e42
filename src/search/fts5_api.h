// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct sqlite3;
struct fts5_api;

namespace quorlane {

// FTS5's API on one connection, through which tokenizers and functions are registered; null
// when the engine has no FTS5.
fts5_api* Fts5Api(sqlite3* connection);

}  // namespace quorlane
