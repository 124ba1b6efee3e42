// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "search/fts5_rank.h"
#include "search/fts5_tokenizer.h"
#include "store/database.h"
#include "store/engine.h"

namespace quorlane::testing {

// A database in memory whose connection knows the tokenizer and the rank.
class MemoryFts5Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureEngine(), SQLITE_OK);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    connection_.reset(raw);
    ASSERT_EQ(RegisterSearchTokenizer(raw), SQLITE_OK);
    ASSERT_EQ(RegisterSearchRank(raw), SQLITE_OK);
  }

  int Exec(const std::string& sql) {
    return sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  }

  // A statement of sql, prepared; null when it cannot be.
  Ovalith::StatementHandle Prepare(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection_.get());
    return Ovalith::StatementHandle(raw);
  }

  // Every row's columns joined by ',' and rows by ' '.
  std::string Rows(const std::string& sql) {
    Ovalith::StatementHandle statement = Prepare(sql);
    std::string rows;
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
      if (!rows.empty()) rows += ' ';
      for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
        if (i > 0) rows += ',';
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
        rows += text == nullptr ? "" : text;
      }
    }
    return rows;
  }

  Ovalith::ConnectionHandle connection_;
};

}  // namespace quorlane::testing
