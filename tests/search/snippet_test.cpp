// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/snippet.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memory_fts5.h"
#include "search/match_expression.h"

namespace quorlane {
namespace {

// FTS5's own snippet() over the same rows is the measure.
class SnippetTest : public testing::MemoryFts5Test {
 protected:
  void SetUp() override {
    MemoryFts5Test::SetUp();
    ASSERT_EQ(Exec("create virtual table t using fts5(text, title, tokenize='quorlane_cjk lengths')"),
              SQLITE_OK);
  }

  void Add(const std::string& text, const std::string& title) {
    Ovalith::StatementHandle statement = Prepare("insert into t(text, title) values(?1, ?2)");
    sqlite3_stmt* raw = statement.get();
    sqlite3_bind_text(raw, 1, text.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(raw, 2, title.c_str(), -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE);
  }

  // Every match's (ours, FTS5's) snippet.
  std::vector<std::pair<std::string, std::string>> Both(const std::string& query, int tokens) {
    Ovalith::StatementHandle statement =
        Prepare("select text, title, snippet(t, -1, '[', ']', '...', ?2) from t where t match ?1");
    sqlite3_stmt* raw = statement.get();
    const std::string match = MatchExpression(query);
    sqlite3_bind_text(raw, 1, match.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(raw, 2, tokens);
    std::vector<std::pair<std::string, std::string>> snippets;
    while (sqlite3_step(raw) == SQLITE_ROW) {
      const auto text = [&](int i) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)));
      };
      const std::string columns[] = {text(0), text(1)};
      const std::string_view views[] = {columns[0], columns[1]};
      snippets.emplace_back(Snippet(views, query, {"[", "]", "...", tokens}), text(2));
    }
    return snippets;
  }
};

TEST_F(SnippetTest, ChoosesAndMarksAsFts5Does) {
  Add("国务院今天召开常务会议，研究部署煤炭保供工作。会议指出，北京、天津等地要做好煤炭储备，确保群众温暖过冬"
      "。"
      "会议还讨论了其他事项，包括交通、教育和医疗等方面的工作安排，以及明年的经济发展目标。",
      "国务院部署煤炭保供");
  Add("The council met today. Coal supplies: stable. Prices of coal fell in Beijing, and coal stocks rose; "
      "traders said the coal market would stay calm for the rest of the winter season.",
      "Coal prices fall");
  Add("短文", "北京天气预报：明天有雪");
  Add("北京北京北京北京北京北京北京北京北京北京北京北京北京北京北京北京北京北京北京北京", "重复");
  Add("前面有很多很多很多很多很多很多很多很多很多的字然后才是煤&#28845;两个字", "引用");
  for (const std::string query : {"煤炭", "北京", "煤", "北京 煤炭", "coal", "coal beijing", "天气预报",
                                  "北京北京", "很多很多", "会议 工作", "stable prices", "炭"}) {
    // Not a window of one token: from a column's start, FTS5 marks the whole column.
    for (const int tokens : {2, 3, 8, 16, 32, 64}) {
      const auto snippets = Both(query, tokens);
      for (const auto& [ours, theirs] : snippets) EXPECT_EQ(ours, theirs) << query << " / " << tokens;
    }
  }
}

TEST_F(SnippetTest, EmptyColumnsAndNoMatch) {
  const std::string_view none[] = {"", ""};
  EXPECT_EQ(Snippet(none, "北京", {"[", "]", "...", 8}), "");
  const std::string_view unmatched[] = {"今天天气很好", "标题"};
  EXPECT_EQ(Snippet(unmatched, "北京", {"[", "]", "...", 3}), "今天天气...");
}

}  // namespace
}  // namespace quorlane
