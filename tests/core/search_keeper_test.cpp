// SPDX-License-Identifier: GPL-3.0-or-later
// The full-text index beside the store, through the runtime's front door: items stored by the
// pipeline are found by their text, the store's removals reach the index, and a missing,
// damaged or unusable index file never fails the store's work.
#include "core/runtime/search_keeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/codepage.h"
#include "base/news_item_record.h"
#include "base/settings.h"
#include "core/reports/title_text.h"
#include "core/runtime/vellora_app.h"
#include "search/search_index.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/capture_diagnostics.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// 2005-03-01 10:00:00 UTC.
constexpr TimeValue kNow = 1109671200;
constexpr int64_t kDay = 86400;

std::string Gb(std::string_view utf8) { return Utf8ToGb(utf8); }

struct Item {
  std::string title;  // UTF-8
  std::string link;
  int daysAgo;
  std::string description;  // UTF-8 HTML, escaped for the feed
};

std::string RfcDate(TimeValue when) {
  const std::time_t t = when;
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

std::string Escaped(std::string_view html) {
  std::string text;
  for (const char c : html) {
    if (c == '<') {
      text += "&lt;";
    } else if (c == '&') {
      text += "&amp;";
    } else {
      text += c;
    }
  }
  return text;
}

class SearchKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    WriteSetting(profile, settings::kSelectTimeType, 4);  // the last year
  }
  int Listed() {
    int rows = 0;
    EXPECT_TRUE(app->ListNewsItems(std::nullopt, [&](const ListedItem&) { ++rows; }).Ok());
    return rows;
  }
  void Start(std::optional<CommitHolding> holding = std::nullopt) {
    app.reset();
    app = std::make_unique<CVelloraApp>(profile, status,
                                        CVelloraApp::Options{.folder = {dir.path() / "data", true},
                                                             .now = [] { return kNow; },
                                                             .diagnostics = &diagnostics,
                                                             .holdCommits = holding});
    ASSERT_TRUE(app->StoreOpen()) << app->StoreError();
  }
  CVelloraApp::Parts& Inside() { return InsideOf(*app); }
  std::filesystem::path IndexFile() const { return dir.path() / "data" / "search.db"; }

  // The channel's feed taken by the pipeline as a download worker hands it over.
  void Take(const std::string& channel, const std::vector<Item>& items) {
    std::string feed =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><rss version=\"2.0\"><channel><title>t</title>";
    for (const Item& item : items) {
      feed += "<item><title>" + item.title + "</title><link>" + item.link + "</link><pubDate>" +
              RfcDate(kNow - item.daysAgo * kDay) + "</pubDate><description>" + Escaped(item.description) +
              "</description></item>";
    }
    DownloadJob job;
    job.source = channel;
    job.url = channel;
    job.body = Gb(feed + "</channel></rss>");
    Inside().pipeline.Hooks().TakeDocument(job);
  }

  std::vector<std::string> Found(const std::string& text, NewsSearch search = {}) {
    search.text = KeptText(text);  // as a front end hands it over
    const SearchResult result = app->SearchNews(search);
    EXPECT_TRUE(result.store.Ok()) << result.store.error;
    EXPECT_EQ(result.index, SearchIndexState::kReady) << result.reason;
    std::vector<std::string> urls;
    for (const FoundItem& item : result.items) urls.push_back(item.url);
    return urls;
  }

  // What the index file itself holds, read as another program would.
  int64_t Indexed() {
    CSearchIndex index;
    EXPECT_EQ(index.Open(IndexFile().string()).state, IndexOpening::kOpened);
    return index.Count().value_or(-1);
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink status;
  testing::CaptureDiagnostics diagnostics;
  std::unique_ptr<CVelloraApp> app;
};

const std::string kChannel = "http://news.example/rss";
const Item kCoal{"能源新闻", "http://news.example/1", 1,
                 "<p>山西<b>煤炭</b>产量增长。</p><script>var hidden = '隐藏';</script>"};
const Item kRain{"天气预报", "http://news.example/2", 2, "<p>北京明天有雨&nbsp;Beijing RAIN</p>"};

TEST_F(SearchKeeperTest, AStoredItemIsFoundByWhatItsTextSays) {
  Start();
  ASSERT_TRUE(AddChannel(Inside().channels, Inside().locks.database, kChannel, Gb("要闻"), "0"));
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  Take(kChannel, {kCoal, kRain});

  const SearchResult coal = app->SearchNews({.text = Gb("煤炭"), .matchStart = "[", .matchEnd = "]"});
  ASSERT_EQ(coal.items.size(), 1u) << coal.reason;
  const FoundItem& item = coal.items[0];
  EXPECT_TRUE(item.unread);
  EXPECT_EQ(item.title, Gb("能源新闻"));
  EXPECT_EQ(item.path, Gb("要闻"));
  EXPECT_EQ(item.channel, kChannel);
  EXPECT_EQ(item.published, FormatTimestamp(kNow - kDay));
  EXPECT_EQ(item.url, kCoal.link);
  EXPECT_NE(item.snippet.find(Gb("山西[煤炭]产量")), std::string::npos) << GbToUtf8(item.snippet);

  const struct {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"天气", {kRain.link}},          // a title word
      {"煤", {kCoal.link}},            // one character
      {"北京明天", {kRain.link}},      // a phrase of pairs
      {"beijing rain", {kRain.link}},  // Latin words, any case
      {"ＲＡＩＮ", {kRain.link}},      // full-width forms
      {"隐藏", {}},                    // a script is no text
      {"nbsp", {}},                    // nor a reference
      {"京明 OR 煤炭", {}},            // an operator is a word like any other
      {"\"煤炭", {kCoal.link}},        // a lone quote is no syntax
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.text), c.found) << c.text;

  // The read mark does not touch the index, and the row says the store's state.
  ASSERT_TRUE(app->MarkRead(MarkTarget::Items({kCoal.link})).store.Ok());
  const SearchResult read = app->SearchNews({.text = Gb("煤炭")});
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_FALSE(read.items[0].unread);
}

// What GB2312 lacks is stored as a reference; the index reads the character it names, and a
// reference that the text only shows ("&amp;#20013;") or that is no character names nothing.
TEST_F(SearchKeeperTest, ACharacterStoredAsAReferenceIsFoundByItself) {
  Start();
  ASSERT_TRUE(AddChannel(Inside().channels, Inside().locks.database, kChannel, Gb("要闻"), "0"));
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  const Item lift{"电梯", "http://news.example/3", 1,
                  "<p>搭&#x282E2;上頂樓，&ldquo;写作&amp;#20013;&rdquo; &#12<b>8512; &#0; 点赞&#128077;</p>"};
  Take(kChannel, {lift});

  // A front end hands over what GB2312 lacks as a reference too.
  const SearchResult found =
      app->SearchNews({.text = KeptText("搭\xF0\xA8\x8B\xA2"), .matchStart = "[", .matchEnd = "]"});
  ASSERT_EQ(found.items.size(), 1u) << found.reason;
  EXPECT_NE(
      ShownText(found.items[0].snippet).find("[搭\xF0\xA8\x8B\xA2]上頂樓，“写作&#20013;” &#128512; &#0;"),
      std::string::npos)
      << ShownText(found.items[0].snippet);
  const struct {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"頂樓", {lift.link}},                // Traditional characters that GB2312 holds
      {"写作", {lift.link}},   {"中", {}},  // shown as a reference, not meant as one
      {"ldquo", {}},                        // a named reference is no word
      {"128512", {lift.link}}, {"amp", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.text), c.found) << c.text;
  // An emoji is a word of its own, typed as the character.
  for (const char* emoji : {"\xF0\x9F\x91\x8D", "\xF0\x9F\x91\x8D点赞"}) {
    EXPECT_EQ(Found(emoji), std::vector<std::string>{lift.link}) << emoji;
  }
}

TEST_F(SearchKeeperTest, WindowChannelAndLimitNarrowTheSearch) {
  Start();
  const std::string other = "http://other.example/rss";
  Take(kChannel, {{"一号 新闻", "http://news.example/a", 1, "新闻"},
                  {"二号 新闻", "http://news.example/b", 20, "新闻"}});
  Take(other, {{"三号 新闻", "http://other.example/c", 3, "新闻"}});
  EXPECT_EQ(Found("新闻").size(), 3u);
  EXPECT_EQ(Found("新闻", {.channel = other}), std::vector<std::string>{"http://other.example/c"});
  // Window 3: the last seven days.
  EXPECT_EQ(Found("新闻", {.window = 3}).size(), 2u);
  EXPECT_EQ(Found("新闻", {.limit = 1}).size(), 1u);
  EXPECT_TRUE(Found("没有这个词").empty());
}

TEST_F(SearchKeeperTest, TheIndexCommitsWithTheStoreTransaction) {
  Start(CommitHolding{1h, 1000});
  Take(kChannel, {kCoal});
  // Held in the store's open transaction: on disk neither in the store nor in the index.
  EXPECT_EQ(Indexed(), 0);
  Inside().pipeline.Flush();
  EXPECT_EQ(Indexed(), 1);
}

TEST_F(SearchKeeperTest, ARebuildDuringARefreshsTransactionCommitsWithIt) {
  Start(CommitHolding{1h, 1000});
  Take(kChannel, {kCoal});
  const RebuildResult rebuilt = app->RebuildSearchIndex();
  ASSERT_TRUE(rebuilt.Ok()) << rebuilt.reason << rebuilt.store.error;
  EXPECT_EQ(rebuilt.items, 1);
  EXPECT_EQ(Indexed(), 0);
  Inside().pipeline.Flush();
  EXPECT_EQ(Indexed(), 1);
  EXPECT_EQ(Found("煤炭"), std::vector<std::string>{kCoal.link});
}

TEST_F(SearchKeeperTest, ClearRetentionAndEmptyingTakeTheSameItemsOutOfTheIndex) {
  Start();
  Take(kChannel, {kCoal, kRain, {"旧闻", "http://news.example/3", 40, "旧的煤炭新闻"}});
  ASSERT_EQ(Indexed(), 3);

  // Retention: the old read item goes, from the store and from the index.
  ASSERT_TRUE(app->MarkRead(MarkTarget::Items({"http://news.example/3", kRain.link})).store.Ok());
  const CleanupResult removed = app->RemoveOldNews(30);
  ASSERT_TRUE(removed.store.Ok());
  EXPECT_EQ(removed.removed, 1);
  EXPECT_EQ(Indexed(), 2);
  EXPECT_EQ(Found("煤炭"), std::vector<std::string>{kCoal.link});

  // Deleting a channel keeps its stored news, and so does the index.
  ASSERT_TRUE(app->DeleteChannel(kChannel).Ok());
  EXPECT_EQ(Indexed(), 2);

  // Clear keeps the starred item in the store and in the index.
  ASSERT_TRUE(app->StarItem(kRain.link).value);
  ASSERT_TRUE(app->ClearOfflineContent().Ok());
  EXPECT_EQ(Indexed(), 1);
  EXPECT_TRUE(Found("煤炭").empty());
  EXPECT_EQ(Found("下雨 OR 北京"), std::vector<std::string>{});
  EXPECT_EQ(Found("北京"), std::vector<std::string>{kRain.link});

  ASSERT_TRUE(app->ClearAllChannels().Ok());
  EXPECT_EQ(Indexed(), 0);
  EXPECT_TRUE(Found("北京").empty());
}

TEST_F(SearchKeeperTest, ADeletedDamagedOrUnfinishedIndexIsRebuiltAtTheNextSearch) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
  } cases[] = {
      {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"damaged",
       [](const std::filesystem::path& file) {
         std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
       }},
      {"unfinished",
       [](const std::filesystem::path& file) {
         std::filesystem::path marker = file;
         std::ofstream(marker += "-rebuild");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    ASSERT_TRUE(app->ClearAllChannels().Ok());
    Take(kChannel, {kCoal, kRain});
    app.reset();
    c.spoil(IndexFile());
    Start();
    EXPECT_EQ(app->SearchState(), SearchIndexState::kRebuildNeeded);
    // Nothing else notices.
    ASSERT_TRUE(app->ReloadChannelTree().Ok());
    EXPECT_EQ(Listed(), 2);
    Take(kChannel, {{"新到", "http://news.example/new", 0, "新到的煤炭"}});
    const SearchResult found = app->SearchNews({.text = Gb("煤炭")});
    EXPECT_TRUE(found.rebuilt);
    EXPECT_EQ(found.index, SearchIndexState::kReady);
    EXPECT_EQ(found.items.size(), 2u);
    EXPECT_TRUE(app->StoreFailureMessages().empty());
  }
}

TEST_F(SearchKeeperTest, RebuildIndexesWhatTheStoreHeldBeforeTheIndexAndSaysHowFarItIs) {
  Start();
  // Stored as by a program without the index.
  for (int i = 0; i < 5; ++i) {
    const std::string url = "http://old.example/" + std::to_string(i);
    ASSERT_TRUE(StoreNewsItemRow(
        Inside().news, Inside().locks.database,
        {Gb("旧文章"), url, FormatTimestamp(kNow - i * kDay), kChannel, Gb("<p>关于煤炭的旧文章</p>")}));
  }
  EXPECT_TRUE(Found("煤炭").empty());
  std::vector<std::pair<int64_t, int64_t>> steps;
  const RebuildResult rebuilt =
      app->RebuildSearchIndex([&](int64_t done, int64_t total) { steps.emplace_back(done, total); });
  ASSERT_TRUE(rebuilt.Ok()) << rebuilt.reason << rebuilt.store.error;
  EXPECT_EQ(rebuilt.items, 5);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), std::make_pair(int64_t{0}, int64_t{5}));
  EXPECT_EQ(steps.back(), std::make_pair(int64_t{5}, int64_t{5}));
  EXPECT_EQ(Found("煤炭").size(), 5u);
}

TEST_F(SearchKeeperTest, AnIndexThatCannotBeOpenedFailsNoCommand) {
  std::filesystem::create_directories(IndexFile());  // a folder where the file would be
  Start();
  EXPECT_EQ(app->SearchState(), SearchIndexState::kUnavailable);
  Take(kChannel, {kCoal});
  ASSERT_TRUE(app->ClearOfflineContent().Ok());
  Take(kChannel, {kCoal});
  EXPECT_EQ(Listed(), 1);
  const SearchResult search = app->SearchNews({.text = Gb("煤炭")});
  EXPECT_TRUE(search.store.Ok());
  EXPECT_EQ(search.index, SearchIndexState::kUnavailable);
  EXPECT_FALSE(search.reason.empty());
  EXPECT_TRUE(app->StoreFailureMessages().empty());
  const RebuildResult rebuilt = app->RebuildSearchIndex();
  EXPECT_FALSE(rebuilt.Ok());
  EXPECT_FALSE(rebuilt.reason.empty());
}

}  // namespace
}  // namespace quorlane
