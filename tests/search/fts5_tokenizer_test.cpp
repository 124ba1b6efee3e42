// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_tokenizer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "store/database.h"
#include "store/engine.h"

namespace quorlane {
namespace {

class Fts5TokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureEngine(), SQLITE_OK);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    connection_.reset(raw);
    ASSERT_EQ(RegisterSearchTokenizer(raw), SQLITE_OK);
  }

  int Exec(const std::string& sql) {
    return sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  }

  // Every row's columns joined by ',' and rows by ' '.
  std::string Rows(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection_.get());
    Ovalith::StatementHandle statement(raw);
    std::string rows;
    while (sqlite3_step(raw) == SQLITE_ROW) {
      if (!rows.empty()) rows += ' ';
      for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        if (i > 0) rows += ',';
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
        rows += text == nullptr ? "" : text;
      }
    }
    return rows;
  }

  Ovalith::ConnectionHandle connection_;
};

TEST_F(Fts5TokenizerTest, DocumentsIndexPairsAndEachRunsLastCharacter) {
  ASSERT_EQ(Exec("create virtual table t using fts5(x, tokenize='quorlane_cjk');"
                 "create virtual table v using fts5vocab(t, 'instance');"
                 "insert into t values('北京大学和Beijing，上')"),
            SQLITE_OK);
  EXPECT_EQ(Rows("select term, offset from v order by offset"),
            "北京,0 京大,1 大学,2 学和,3 和,4 beijing,5 上,6");
}

TEST_F(Fts5TokenizerTest, QueriesMatchAndMarkWholeWords) {
  ASSERT_EQ(Exec("create virtual table t using fts5(x, tokenize='quorlane_cjk');"
                 "insert into t values('北京大学的煤炭'), ('大学在北京'), ('Beijing &#x5317;京')"),
            SQLITE_OK);
  const auto marked = [&](const std::string& match) {
    return Rows("select highlight(t, 0, '[', ']') from t where t match '" + match + "' order by rowid");
  };
  EXPECT_EQ(marked("\"北京大学\""), "[北京大学]的煤炭");
  EXPECT_EQ(marked("\"北京\""), "[北京]大学的煤炭 大学在[北京] Beijing [&#x5317;京]");
  EXPECT_EQ(marked("\"炭\"*"), "北京大学的煤[炭]");
  EXPECT_EQ(marked("\"BEIJING\""), "[Beijing] &#x5317;京");
  EXPECT_EQ(marked("\"京大\""), "北[京大]学的煤炭");
  EXPECT_EQ(marked("\"学在北\""), "大[学在北]京");
  EXPECT_EQ(marked("\"北京大学在\""), "");
}

TEST_F(Fts5TokenizerTest, RefusesArguments) {
  EXPECT_NE(Exec("create virtual table t using fts5(x, tokenize='quorlane_cjk extra')"), SQLITE_OK);
}

}  // namespace
}  // namespace quorlane
