// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/engine.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

const std::vector<SearchItem> kItems = {
    {"http://a/1", "北京迎来强降雪", "北京市气象台发布暴雪预警。煤炭供应保持稳定。", "新华网",
     "2024-01-10 08:00:00"},
    {"http://a/2", "煤炭价格回落", "国内煤炭市场本周价格下降，电厂库存充足。", "人民网",
     "2024-01-11 09:00:00"},
    {"http://a/3", "人民代表大会召开", "全国人民代表大会在北京召开。", "新华网", "2024-01-12 10:00:00"},
    {"http://a/4", "Apple releases new iPhone", "The company said SALES grew; ＡＩ features arrive.", "科技",
     "2024-01-09 07:00:00"},
    {"http://a/5", "中国和平壤签署协议", "华北。京津冀地区", "人民网", "2024-01-08 06:00:00"},
};

class SearchIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(index.Open(path).state, IndexOpening::kCreated);
    for (const SearchItem& item : kItems) ASSERT_EQ(index.Add(item), SearchStatus::kOk) << index.Error();
  }

  // The urls of the hits, in order.
  std::vector<std::string> Urls(SearchRequest request) {
    std::vector<SearchHit> hits;
    EXPECT_EQ(index.Search(request, hits), SearchStatus::kOk) << index.Error();
    std::vector<std::string> urls;
    for (const SearchHit& hit : hits) urls.push_back(hit.url);
    return urls;
  }
  std::vector<std::string> Urls(std::string_view text) { return Urls(SearchRequest{.text = text}); }

  int64_t Count() { return index.Count().value_or(-1); }

  TempDir dir;
  std::string path = dir.File("search.db");
  CSearchIndex index;
};

using UrlList = std::vector<std::string>;

TEST_F(SearchIndexTest, FindsChineseWordsPhrasesAndLatinWords) {
  const std::vector<std::pair<std::string, UrlList>> cases = {
      {"北京", {"http://a/1", "http://a/3"}},
      {"煤炭", {"http://a/2", "http://a/1"}},  // in the title and twice in the text first
      {"煤", {"http://a/2", "http://a/1"}},    // one character
      {"炭", {"http://a/2", "http://a/1"}},    // one character that ends its words
      {"代表大会", {"http://a/3"}},            // a phrase of four
      {"大会代表", {}},                        // the same characters in another order
      {"和平", {"http://a/5"}},                // pairs know no word boundaries inside a run
      {"北京 煤炭", {"http://a/1"}},           // every run must match
      {"华北京津", {}},                        // nor across punctuation
      {"iphone", {"http://a/4"}},
      {"IPHONE Apple", {"http://a/4"}},
      {"ｓａｌｅｓ", {"http://a/4"}},            // full-width query, ASCII text
      {"ai features", {"http://a/4"}},           // full-width text, ASCII query
      {"&#x7164;&#28845;价格", {"http://a/2"}},  // references in the query
      {"", {}},
      {"，。！", {}},
  };
  for (const auto& [query, urls] : cases) EXPECT_EQ(Urls(query), urls) << query;
}

TEST_F(SearchIndexTest, OperatorsAndQuotesAreText) {
  const std::vector<std::pair<std::string, UrlList>> cases = {
      {"北京 OR 煤炭", {}},  // "or" is a word that no item has
      {"\"煤炭", {"http://a/2", "http://a/1"}},
      {"煤炭* NOT", {}},
      {"NEAR(煤炭 北京", {}},
      {"人民:代表 ^大会 (召开) {全国}", {"http://a/3"}},  // column filter, initial token, group
      {"'; drop table items; --", {}},
  };
  for (const auto& [query, urls] : cases) EXPECT_EQ(Urls(query), urls) << query;
  EXPECT_EQ(Count(), 5);
}

TEST_F(SearchIndexTest, FiltersByChannelTimeAndLimit) {
  EXPECT_EQ(Urls({.text = "北京", .channel = "新华网"}), (UrlList{"http://a/1", "http://a/3"}));
  EXPECT_EQ(Urls({.text = "北京", .channel = "人民网"}), UrlList{});
  EXPECT_EQ(Urls({.text = "北京", .since = "2024-01-11 00:00:00"}), UrlList{"http://a/3"});
  EXPECT_EQ(Urls({.text = "北京", .limit = 1}), UrlList{"http://a/1"});
}

TEST_F(SearchIndexTest, TiesRankNewerFirst) {
  // Added in another order than their times, and a tie across the limit.
  ASSERT_EQ(index.Add({"http://b/mid", "石油", "石油", "c", "2023-05-15 00:00:00"}), SearchStatus::kOk);
  ASSERT_EQ(index.Add({"http://b/new", "石油", "石油", "c", "2023-06-01 00:00:00"}), SearchStatus::kOk);
  ASSERT_EQ(index.Add({"http://b/old", "石油", "石油", "c", "2023-05-01 00:00:00"}), SearchStatus::kOk);
  EXPECT_EQ(Urls("石油"), (UrlList{"http://b/new", "http://b/mid", "http://b/old"}));
  EXPECT_EQ(Urls({.text = "石油", .limit = 1}), UrlList{"http://b/new"});
  EXPECT_EQ(Urls({.text = "石油", .limit = 2, .since = "2023-05-02 00:00:00"}),
            (UrlList{"http://b/new", "http://b/mid"}));
}

TEST_F(SearchIndexTest, HitsCarryTheirItemAndAMarkedSnippet) {
  std::vector<SearchHit> hits;
  ASSERT_EQ(index.Search({.text = "暴雪预警", .matchStart = "<b>", .matchEnd = "</b>"}, hits),
            SearchStatus::kOk);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].url, "http://a/1");
  EXPECT_EQ(hits[0].title, "北京迎来强降雪");
  EXPECT_EQ(hits[0].channel, "新华网");
  EXPECT_EQ(hits[0].time, "2024-01-10 08:00:00");
  EXPECT_EQ(hits[0].snippet, "北京市气象台发布<b>暴雪预警</b>。煤炭供应保持稳定。");

  ASSERT_EQ(index.Search({.text = "iphone", .snippetTokens = 2}, hits), SearchStatus::kOk);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].snippet, "\xE2\x80\xA6new \x01iPhone\x02");
}

TEST_F(SearchIndexTest, ReplacesAndRemoves) {
  ASSERT_EQ(index.Add({"http://a/1", "上海天气", "晴", "东方网", "2024-02-01 00:00:00"}), SearchStatus::kOk);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(Urls("暴雪"), UrlList{});
  EXPECT_EQ(Urls({.text = "上海", .channel = "东方网"}), UrlList{"http://a/1"});

  ASSERT_EQ(index.RemoveUrl("http://a/2"), SearchStatus::kOk);
  ASSERT_EQ(index.RemoveUrl("http://a/none"), SearchStatus::kOk);
  EXPECT_EQ(Urls("煤炭"), UrlList{});
  ASSERT_EQ(index.RemoveChannel("新华网"), SearchStatus::kOk);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Urls("北京"), UrlList{});
  EXPECT_EQ(Urls("iphone"), UrlList{"http://a/4"});

  ASSERT_EQ(index.Clear(), SearchStatus::kOk);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Urls("iphone"), UrlList{});
  ASSERT_EQ(index.Add(kItems[3]), SearchStatus::kOk);
  EXPECT_EQ(Urls("iphone"), UrlList{"http://a/4"});
}

TEST_F(SearchIndexTest, BatchesCommitOrRollBackTogether) {
  {
    CSearchBatch batch(index);
    ASSERT_EQ(batch.Begun(), SearchStatus::kOk);
    ASSERT_EQ(index.Add({"http://b/1", "石油", "", "c", "2023-01-01 00:00:00"}), SearchStatus::kOk);
    {
      CSearchBatch inner(index);
      ASSERT_EQ(index.Add({"http://b/2", "石油", "", "c", "2023-01-01 00:00:00"}), SearchStatus::kOk);
    }  // the inner batch rolls back alone
    ASSERT_EQ(batch.Commit(), SearchStatus::kOk);
  }
  EXPECT_EQ(Urls("石油"), UrlList{"http://b/1"});
  {
    CSearchBatch batch(index);
    ASSERT_EQ(index.RemoveChannel("c"), SearchStatus::kOk);
    ASSERT_EQ(index.Clear(), SearchStatus::kOk);
  }
  EXPECT_EQ(Count(), 6);
  // Closed during a batch, the file keeps what was committed.
  ASSERT_EQ(index.BeginBatch(), SearchStatus::kOk);
  ASSERT_EQ(index.Clear(), SearchStatus::kOk);
  index.Close();
  ASSERT_EQ(index.Open(path).state, IndexOpening::kOpened);
  EXPECT_EQ(Count(), 6);
}

TEST_F(SearchIndexTest, AMissingIndexIsCreatedAgain) {
  index.Close();
  std::filesystem::remove(path);
  EXPECT_EQ(index.Open(path).state, IndexOpening::kCreated);
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(index.Add(kItems[0]), SearchStatus::kOk);
  EXPECT_EQ(Urls("北京"), UrlList{"http://a/1"});
}

TEST_F(SearchIndexTest, AGarbageFileIsCreatedAgainEmpty) {
  index.Close();
  WriteFileBytes(path, std::string(8192, '\x5A'));
  const IndexOpenResult opened = index.Open(path);
  EXPECT_EQ(opened.state, IndexOpening::kRecreated);
  EXPECT_NE(opened.reason.find("damaged"), std::string::npos) << opened.reason;
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(index.Add(kItems[0]), SearchStatus::kOk);
  EXPECT_EQ(Urls("北京"), UrlList{"http://a/1"});
}

TEST_F(SearchIndexTest, DamageFoundInUseMakesTheFileAgain) {
  // Enough text for the index to span many pages past the first, which holds the schema.
  ASSERT_EQ(index.BeginBatch(), SearchStatus::kOk);
  const std::string text(3000, 'x');
  for (int i = 0; i < 300; ++i) {
    const std::string url = "http://c/" + std::to_string(i);
    const std::string words = "北京 " + std::to_string(i) + " " + text;
    ASSERT_EQ(index.Add({url, "北京", words, "c", "2024-03-01 00:00:00"}), SearchStatus::kOk);
  }
  ASSERT_EQ(index.CommitBatch(), SearchStatus::kOk);
  index.Close();
  std::string bytes = ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 65536u);
  bytes.replace(4096, bytes.size() - 4096, bytes.size() - 4096, '\x5A');
  WriteFileBytes(path, bytes);

  ASSERT_EQ(index.Open(path).state, IndexOpening::kOpened);
  std::vector<SearchHit> hits;
  EXPECT_EQ(index.Search({.text = "北京"}, hits), SearchStatus::kRecreated);
  EXPECT_NE(index.Error().find("damaged"), std::string::npos) << index.Error();
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(Count(), 0);
  ASSERT_EQ(index.Add(kItems[0]), SearchStatus::kOk);
  EXPECT_EQ(Urls("北京"), UrlList{"http://a/1"});
}

TEST_F(SearchIndexTest, AnIndexOfAnotherVersionIsCreatedAgain) {
  index.Close();
  {
    ASSERT_EQ(EnsureEngine(), SQLITE_OK);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "pragma user_version=0", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  const IndexOpenResult opened = index.Open(path);
  EXPECT_EQ(opened.state, IndexOpening::kRecreated);
  EXPECT_NE(opened.reason.find("version 0"), std::string::npos) << opened.reason;
  EXPECT_EQ(Count(), 0);
}

TEST_F(SearchIndexTest, AnIndexThatCannotBeOpenedFailsEveryCall) {
  CSearchIndex nowhere;
  const IndexOpenResult opened = nowhere.Open(dir.File("missing/folder/search.db"));
  EXPECT_EQ(opened.state, IndexOpening::kFailed);
  EXPECT_FALSE(opened.reason.empty());
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_EQ(nowhere.Add(kItems[0]), SearchStatus::kFailed);
  std::vector<SearchHit> hits;
  EXPECT_EQ(nowhere.Search({.text = "北京"}, hits), SearchStatus::kFailed);
  SearchStatus status = SearchStatus::kOk;
  EXPECT_EQ(nowhere.Count(&status), std::nullopt);
  EXPECT_EQ(status, SearchStatus::kFailed);
}

}  // namespace
}  // namespace quorlane
