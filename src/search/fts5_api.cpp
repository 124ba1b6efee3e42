// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_api.h"

#include <sqlite3.h>

namespace quorlane {

// FTS5 hands out its API only through a pointer bound to this query.
fts5_api* Fts5Api(sqlite3* connection) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, "select fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  return api;
}

}  // namespace quorlane
