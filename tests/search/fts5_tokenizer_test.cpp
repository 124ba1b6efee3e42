// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_tokenizer.h"

#include <gtest/gtest.h>

#include "memory_fts5.h"

namespace quorlane {
namespace {

using Fts5TokenizerTest = testing::MemoryFts5Test;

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

TEST_F(Fts5TokenizerTest, LengthsMarkEachStoredValuesLastPosition) {
  ASSERT_EQ(Exec("create virtual table t using fts5(x, y, tokenize='quorlane_cjk lengths');"
                 "create virtual table v using fts5vocab(t, 'instance');"
                 "insert into t values('北京大学 ok', '，。'), ('', 'x')"),
            SQLITE_OK);
  EXPECT_EQ(
      Rows("select doc, col, replace(term, char(1), '#'), offset from v order by doc, col, offset, term"),
      "1,x,北京,0 1,x,京大,1 1,x,大学,2 1,x,学,3 1,x,#,4 1,x,ok,4 1,y,#,0 2,y,#,0 2,y,x,0");
  // The marker adds to no size but that of a value without tokens, and to no snippet.
  EXPECT_EQ(Rows("select hex(sz) from t_docsize order by id"), "0501 0001");
  EXPECT_EQ(Rows("select highlight(t, 0, '[', ']') from t where t match 'ok'"), "北京大学 [ok]");
  EXPECT_EQ(Rows("select rowid from t where t match '\"\x01\" NOT x'"), "1");
}

TEST_F(Fts5TokenizerTest, RefusesArguments) {
  EXPECT_NE(Exec("create virtual table t using fts5(x, tokenize='quorlane_cjk extra')"), SQLITE_OK);
  EXPECT_NE(Exec("create virtual table t using fts5(x, tokenize='quorlane_cjk lengths extra')"), SQLITE_OK);
}

}  // namespace
}  // namespace quorlane
