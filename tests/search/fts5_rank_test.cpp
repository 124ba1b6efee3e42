// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_rank.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memory_fts5.h"

namespace quorlane {
namespace {

class Fts5RankTest : public testing::MemoryFts5Test {
 protected:
  void SetUp() override {
    MemoryFts5Test::SetUp();
    // Rows of many lengths, with the words in the title, the text, both or often.
    ASSERT_EQ(Exec("create virtual table t using fts5(text, title, tokenize='quorlane_cjk lengths');"
                   "insert into t(text, title) values"
                   "('北京今天下雪', '天气'), ('北京北京北京，煤炭', '新闻'), ('煤炭价格', '北京煤炭'),"
                   "('很长的一段文字说到北京也说到别的很多事情和地方', '长文'), ('', '北京'),"
                   "('上海', '上海天气'), ('煤炭 煤炭 coal', 'Coal'), ('北京的煤炭', '')"),
              SQLITE_OK);
  }

  // (rowid, score) of every match, in the order of the select.
  std::vector<std::pair<int64_t, double>> Scores(const std::string& sql, const std::string& match) {
    Ovalith::StatementHandle statement = Prepare(sql);
    sqlite3_stmt* raw = statement.get();
    sqlite3_bind_text(raw, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::pair<int64_t, double>> rows;
    while (sqlite3_step(raw) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int64(raw, 0), sqlite3_column_double(raw, 1));
    return rows;
  }
};

TEST_F(Fts5RankTest, RanksAsBm25Does) {
  const std::string marker = " AND \"" + std::string(kLengthMarker) + "\"";
  for (const std::string query : {"\"北京\"", "\"煤炭\"", "\"天气\"", "\"coal\"", "\"北京\" \"煤炭\"",
                                  "\"煤\"*", "\"北京\" OR \"上海\""}) {
    const auto ours = Scores(
        "select rowid, quorlane_rank(t, 1.0, 2.0) from t where t match ?1"
        " order by 2, rowid",
        "(" + query + ")" + marker);
    const auto bm25 =
        Scores("select rowid, bm25(t, 1.0, 2.0) from t where t match ?1 order by 2, rowid", query);
    ASSERT_EQ(ours.size(), bm25.size()) << query;
    ASSERT_FALSE(ours.empty()) << query;
    // A query of one phrase leaves out its weight, which scales every score alike.
    const double scale = bm25[0].second / ours[0].second;
    if (query.find(' ') != std::string::npos) {
      EXPECT_DOUBLE_EQ(scale, 1.0) << query;
    }
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].first, bm25[i].first) << query << " #" << i;
      EXPECT_NEAR(ours[i].second * scale, bm25[i].second, 1e-9) << query << " #" << i;
    }
  }
}

TEST_F(Fts5RankTest, WantsTheMarkerAsTheLastPhrase) {
  EXPECT_TRUE(Scores("select rowid, quorlane_rank(t) from t where t match ?1", "\"北京\"").empty());
  EXPECT_NE(sqlite3_errcode(connection_.get()), SQLITE_OK);
}

}  // namespace
}  // namespace quorlane
