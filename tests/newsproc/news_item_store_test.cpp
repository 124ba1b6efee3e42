// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/news_item_store.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "newsproc/boilerplate.h"
#include "pipeline_fakes.h"
#include "support/store_fixture.h"
#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;
using testing::Repeat;

// Drives CNewsItemStore against the fixture's database, with downloads and announcements recorded
// instead of carried out. Most tests pass an item through Offer, whose first argument tells a feed
// description from a fetched article page, then look at three results: the row read back by
// Stored, the announced records and the started downloads. The full text rule in the profile
// decides whether a short description is stored or starts a download. In that second case the
// page, if it comes, is offered next, and ArticleEnded closes the attempt. The clock is fixed, so
// the date limit gives the same answer on each run.
constexpr std::string_view kSource = "http://feeds.example/news.xml";
constexpr std::string_view kTime = "2005-03-01 10:00:00";
// The number is 2005-03-01 02:00 UTC. In whatever time zone kTime is read, it lies less than a day
// after this moment, so the date limit leaves it as it is.
constexpr TimeValue kNow = 1109642400;  // the moment of every download here, about kTime
constexpr TimeValue kDay = 86400;

const std::string kTitle = Gb("中国经济今年增长迅速");

// The title element holds kTitle whatever the body says. A page built with another headline is
// still refused, so these tests also show that the title element alone does not count as finding
// the headline.
std::string ArticlePage(const std::string& body) {
  return "<html><head><title>" + kTitle + "</title></head><body><p>" + body + "</p><p>" +
         Repeat(Gb("这是正文的内容。"), 40) + "</p></body></html>";
}

class NewsItemStoreTest : public testing::StoreFixture {
 protected:
  int Offer(bool fromFeed, std::string_view title, std::string_view url, std::string_view content,
            std::string_view time = kTime) {
    return store.StoreNewsItem(fromFeed, title, kSource, url, time, content);
  }
  // An empty result means that no row has this exact address. The database lock is taken for the
  // read and released before returning.
  std::optional<NewsItemRow> Stored(std::string_view url) {
    return testing::StoredItem(news, locks.database, url);
  }
  // A description shorter than minimum bytes is sent for download while enable is 1. The store
  // reads both settings for each item, so a test may change them between two offers.
  void FullTextRule(int enable, int minimum) {
    WriteSetting(profile, settings::kRssMinLenEnable, enable);
    WriteSetting(profile, settings::kRssMinLenValue, minimum);
  }

  CMemoryProfile profile;
  testing::RecordingDownloads downloads;
  testing::RecordingAnnouncer announcer;
  testing::CaptureDiagnostics diagnostics;
  // Declared last because members are initialised in the order of declaration, and the store is
  // built from the profile, downloads, announcer and diagnostics above it.
  CNewsItemStore store{{locks, news, profile, downloads.Fn(), announcer, diagnostics, [] { return kNow; }}};
};

TEST_F(NewsItemStoreTest, RefusesTitleUrlTimeAndContentOutsideTheirBounds) {
  struct Case {
    const char* name;
    std::string title;
    std::string url;
    std::string time;
    std::string content;
    int result;
  };
  const std::string url255 = "http://a/" + std::string(255 - 9, 'u');
  const Case cases[] = {
      {"empty title", "", "http://a/1", std::string(kTime), "text", 0},
      {"title of 128 bytes", std::string(128, 't'), "http://a/2", std::string(kTime), "text", 0},
      {"url of 256 bytes", "t", url255 + "u", std::string(kTime), "text", 0},
      {"empty time", "t", "http://a/3", "", "text", 0},
      {"empty content", "t", "http://a/4", std::string(kTime), "", 0},
      {"title of 127 bytes", std::string(127, 't'), "http://a/5", std::string(kTime), "text", 1},
      {"url of 255 bytes", "t", url255, std::string(kTime), "text", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Offer(true, c.title, c.url, c.content, c.time), c.result);
    // Each case has its own address, so a row can only come from the case being checked, and a
    // refused item must leave none.
    EXPECT_EQ(Stored(c.url).has_value(), c.result == 1);
  }
  EXPECT_TRUE(downloads.jobs.empty());
  EXPECT_EQ(announcer.records.size(), 2u);
}

TEST_F(NewsItemStoreTest, ShortDescriptionStartsTheDownloadAndLongOneIsStored) {
  FullTextRule(1, 256);
  // 255 is one byte below the minimum. The call returns 1 although no row exists yet: the result
  // says that the item was accepted, not that it was stored.
  EXPECT_EQ(Offer(true, kTitle, "http://a/short", std::string(255, 'd')), 1);
  EXPECT_FALSE(Stored("http://a/short"));
  ASSERT_EQ(downloads.jobs.size(), 1u);
  EXPECT_EQ(downloads.jobs[0],
            (testing::StartedJob{kTitle, std::string(kSource), "http://a/short", std::string(kTime)}));

  // A length equal to the minimum is long enough, so the description is stored and the number of
  // downloads stays at 1.
  Offer(true, kTitle, "http://a/long", std::string(256, 'd'));
  ASSERT_TRUE(Stored("http://a/long"));
  EXPECT_EQ(Stored("http://a/long")->content, std::string(256, 'd'));
  EXPECT_EQ(downloads.jobs.size(), 1u);
}

// The pages the register has seen, by address.
struct RecordedPages final : PageRegister {
  // The channel is ignored, so a page counts as seen whichever channel offers it.
  bool IsPageRecorded(std::string_view url, std::string_view) override {
    return urls.contains(std::string(url));
  }
  std::set<std::string> urls;
};

TEST_F(NewsItemStoreTest, AFeedItemWhoseArticleIsRefusedUnreachableOrFetchedBeforeKeepsItsDescription) {
  // pages and kept are declared before the store that refers to them, so they are destroyed after
  // it.
  RecordedPages pages;
  pages.urls.insert("http://a/before");
  std::vector<std::string> kept;
  CNewsItemStore keeping{{.locks = locks,
                          .news = news,
                          .profile = profile,
                          .startDownload = downloads.Fn(),
                          .announcer = announcer,
                          .diagnostics = diagnostics,
                          .now = [] { return kNow; },
                          .pages = &pages,
                          .descriptionKept = [&](std::string_view source) { kept.emplace_back(source); }}};
  FullTextRule(1, 256);
  // Eight characters of two bytes each, far below the minimum of 256, so the rule asks for the
  // article in each case unless the register already has the page.
  const std::string description = Gb("一段简短的说明。");
  const auto offer = [&](std::string_view url) {
    keeping.StoreNewsItem(true, kTitle, kSource, url, kTime, description);
  };
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> page;  // the article page that came back, if any
    bool article;                     // its headline was found: stored as the article
    size_t jobs;                      // downloads started so far
  };
  const Case cases[] = {
      {"refused: another headline", "http://a/refused", ArticlePage(Gb("另一条完全不同的新闻标题")), false,
       1},
      {"unreachable: no page came", "http://a/unreachable", std::nullopt, false, 2},
      {"fetched before: not fetched again", "http://a/before", std::nullopt, false, 2},
      {"accepted", "http://a/accepted", ArticlePage(kTitle), true, 3},
  };
  size_t keptBefore = 0;
  // The cases share one store, so jobs is a running total: it stays at 2 for the page fetched
  // before and reaches 3 with the accepted one. A refused page stores no article, and the
  // description must be in the row once ArticleEnded has been called.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offer(c.url);
    EXPECT_EQ(downloads.jobs.size(), c.jobs);
    if (c.page) keeping.StoreNewsItem(false, kTitle, kSource, c.url, kTime, *c.page);
    keeping.ArticleEnded(c.url);
    keeping.ArticleEnded(c.url);  // a second end of the same page stores nothing more
    const std::optional<NewsItemRow> stored = Stored(c.url);
    ASSERT_TRUE(stored);
    // The row must equal the description exactly when no article was accepted; an accepted page
    // has its own content stored instead.
    EXPECT_EQ(stored->content == description, !c.article);
    // descriptionKept is reported once for each description that stands in for its article, even
    // though ArticleEnded was called twice.
    EXPECT_EQ(kept.size(), keptBefore + (c.article ? 0 : 1));
    keptBefore = kept.size();
  }
  EXPECT_EQ(kept, std::vector<std::string>(3, std::string(kSource)));
  // Ending a page that was not offered has no description to fall back on, so no row may appear.
  keeping.ArticleEnded("http://a/never-offered");
  EXPECT_FALSE(Stored("http://a/never-offered"));
}

TEST_F(NewsItemStoreTest, FullTextSettingsAreReadForEveryItem) {
  Offer(true, kTitle, "http://a/1", "short");
  EXPECT_TRUE(Stored("http://a/1"));  // the rule is off by default
  // "short" is 5 bytes: below 256 it starts a download, at a minimum of 5 it is stored, and with
  // the rule switched off the minimum of 256 has no effect. That leaves one download, for the
  // second item.
  FullTextRule(1, 256);
  Offer(true, kTitle, "http://a/2", "short");
  FullTextRule(1, 5);
  Offer(true, kTitle, "http://a/3", "short");
  FullTextRule(0, 256);
  Offer(true, kTitle, "http://a/4", "short");
  EXPECT_FALSE(Stored("http://a/2"));
  EXPECT_TRUE(Stored("http://a/3"));
  EXPECT_TRUE(Stored("http://a/4"));
  ASSERT_EQ(downloads.jobs.size(), 1u);
  EXPECT_EQ(downloads.jobs[0].url, "http://a/2");
}

// A date later than a day after the download would keep its item at the top of every list.
TEST_F(NewsItemStoreTest, ADateMoreThanADayAheadIsTakenAsTheMomentOfTheDownload) {
  const std::string now = FormatTimestamp(kNow);
  struct Case {
    const char* name;
    std::string time;
    std::string stored;
  };
  // The limit is inclusive: exactly one day ahead is kept and one second more is replaced. A date
  // in the past is left alone.
  const Case cases[] = {
      {"a day ahead", FormatTimestamp(kNow + kDay), FormatTimestamp(kNow + kDay)},
      {"a second more", FormatTimestamp(kNow + kDay + 1), now},
      {"year 2100", "2100-01-01 00:00:00", now},
      {"year 9999", "9999-12-31 23:59:59", now},
      {"a day of 2100 without time", "2100-01-01", now},
      {"the month before", "2005-02-01 10:00:00", "2005-02-01 10:00:00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string feedUrl = "http://a/feed" + std::to_string(n);
    // The number is raised only after its second use, so the feed item and the page of one case
    // share it while no two cases share an address.
    const std::string pageUrl = "http://a/page" + std::to_string(n++);
    Offer(true, kTitle, feedUrl, "description", c.time);
    Offer(false, kTitle, pageUrl, ArticlePage(kTitle), c.time);
    ASSERT_TRUE(Stored(feedUrl));
    EXPECT_EQ(Stored(feedUrl)->pubtime, c.stored);
    ASSERT_TRUE(Stored(pageUrl));
    EXPECT_EQ(Stored(pageUrl)->pubtime, c.stored);
    // The page was offered last, so the last record is the article's. The announcement must carry
    // the corrected date, as the row does.
    EXPECT_EQ(FieldText(announcer.records.back().publicationTime), c.stored);
  }
  FullTextRule(1, 256);
  // The date is corrected before the download starts; otherwise the job would bring the far date
  // back with the article.
  Offer(true, kTitle, "http://a/short", "short", "2100-01-01 00:00:00");
  ASSERT_EQ(downloads.jobs.size(), 1u);
  EXPECT_EQ(downloads.jobs[0].publicationTime, now);
}

TEST_F(NewsItemStoreTest, FeedLinksThatNameOnePageAreOneItem) {
  // Scheme and host are lowered, "x/.." is resolved and the fragment is dropped, so the three
  // links become one address and only the first is stored. StoreFeedItem is called directly here,
  // not through Offer.
  for (const char* link : {"HTTP://News.Example/a/x/../1.htm#top", "http://news.example/a/1.htm",
                           "http://news.example/a/1.htm#more"}) {
    store.StoreFeedItem(kTitle, kSource, link, kTime, "description");
  }
  EXPECT_TRUE(Stored("http://news.example/a/1.htm"));
  EXPECT_EQ(announcer.records.size(), 1u);
  FullTextRule(1, 256);
  store.StoreFeedItem(kTitle, kSource, "http://News.Example/b/../2.htm#x", kTime, "short");
  ASSERT_EQ(downloads.jobs.size(), 1u);
  // The download gets the normalised address too: "/b/../2.htm" becomes "/2.htm".
  EXPECT_EQ(downloads.jobs[0].url, "http://news.example/2.htm");
}

TEST_F(NewsItemStoreTest, ArticleIsStoredWithItsHeadlineHighlightedAndAsTitle) {
  // The page's headline is the feed title with a prefix. It still matches, and the longer headline
  // from the page replaces the feed title in the row and in the announcement.
  const std::string headline = Gb("【快讯】中国经济今年增长迅速");
  EXPECT_EQ(Offer(false, kTitle, "http://a/article.htm", ArticlePage(headline)), 1);
  const std::optional<NewsItemRow> row = Stored("http://a/article.htm");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, headline);
  EXPECT_NE(row->content.find(std::string(kTitleMarker) + headline + "</FONT></B></CENTER><BR>"),
            std::string::npos);
  EXPECT_EQ(row->pubtime, kTime);
  EXPECT_EQ(row->source, kSource);
  ASSERT_EQ(announcer.records.size(), 1u);
  EXPECT_EQ(FieldText(announcer.records[0].title), headline);
  EXPECT_EQ(FieldText(announcer.records[0].readFlag), "N");
}

TEST_F(NewsItemStoreTest, HeadlineOnlyInsideALinkIsNeverStored) {
  // kTitle stands in the title element and inside the link, but nowhere as plain body text. A link
  // with this text may lead to the article from some other page, so it does not make this page the
  // article.
  const std::string page = ArticlePage(
      "<a href=\"http://news.example.com/newscenter/2005-03/01/content_2630398.htm\" target=\"_blank\" "
      "class=\"headline\">" +
      kTitle + "</a>");
  Offer(false, kTitle, "http://a/linked.htm", page);
  EXPECT_FALSE(Stored("http://a/linked.htm"));
  EXPECT_TRUE(announcer.records.empty());
}

// The first item stored for an address wins in both directions: a page does not replace a stored
// description, and a description does not replace a stored page. Five offers leave two rows and
// two announcements.
TEST_F(NewsItemStoreTest, UrlAlreadyStoredIsNotStoredAgainWhicheverMode) {
  const std::string page = ArticlePage(kTitle);
  Offer(true, kTitle, "http://a/1.htm", "description");
  Offer(false, kTitle, "http://a/1.htm", page);
  Offer(true, kTitle, "http://a/1.htm", "another description");
  Offer(false, kTitle, "http://a/2.htm", page);
  Offer(true, kTitle, "http://a/2.htm", "description");
  EXPECT_EQ(Stored("http://a/1.htm")->content, "description");
  // The marker is put in only around an article's headline, so finding it shows that the row still
  // holds the page.
  EXPECT_NE(Stored("http://a/2.htm")->content.find(kTitleMarker), std::string::npos);
  EXPECT_EQ(announcer.records.size(), 2u);
}

// Six threads offer the same 20 addresses, 120 offers in all. Checking for a row and inserting it
// must act as one step, or two threads could both find an address free.
TEST_F(NewsItemStoreTest, WorkersStoringTheSameItemsAtOnceStoreEachOnce) {
  constexpr int kItems = 20;
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w) {
    workers.emplace_back([this] {
      // kItems is a constexpr local read only for its value, so the lambda needs no capture for
      // it.
      for (int i = 0; i < kItems; ++i) Offer(true, kTitle, "http://a/" + std::to_string(i), "description");
    });
  }
  for (std::thread& worker : workers) worker.join();
  int rows = 0;
  // The temporary guard lives until the end of the full expression, so the lock is held while all
  // rows are visited. The callback returns true for each row, as rows is already at least 1.
  SelectNewsList(CLockGuard(locks.database), news, {"", std::nullopt, std::nullopt},
                 [&](const NewsListRow&) { return ++rows > 0; });
  EXPECT_EQ(rows, kItems);
  EXPECT_EQ(announcer.records.size(), static_cast<size_t>(kItems));  // announced under the database lock
}

// Both calls return 1 although nothing can be written, so a caller cannot take that result as
// proof of a row. No announcement may go out for an item that has no row.
TEST_F(NewsItemStoreTest, DatabaseThatIsNotOpenStoresNothingQuietly) {
  Ovalith::Database closed;
  CNewsItemStore unopened{{locks, closed, profile, downloads.Fn(), announcer, diagnostics}};
  EXPECT_EQ(unopened.StoreNewsItem(true, kTitle, kSource, "http://a/1", kTime, "description"), 1);
  EXPECT_EQ(unopened.StoreNewsItem(false, kTitle, kSource, "http://a/2", kTime, ArticlePage(kTitle)), 1);
  EXPECT_TRUE(announcer.records.empty());
}

TEST_F(NewsItemStoreTest, LongChannelKeyIsStoredAndAnnouncedWhole) {
  // The key is 29 + 180 = 209 bytes. It must come back uncut from the row and from the record,
  // since a shortened key would no longer equal its channel's address.
  const std::string source = "http://feeds.example/rss.php?" + std::string(180, 'q');
  store.StoreNewsItem(true, kTitle, source, "http://a/1", kTime, "description");
  EXPECT_EQ(Stored("http://a/1")->source, source);
  ASSERT_EQ(announcer.records.size(), 1u);
  EXPECT_EQ(announcer.records[0].source, source);
}

TEST_F(NewsItemStoreTest, ContentWhoseBufferCannotBeHadIsStoredAsItCame) {
  // The last member stands in for growing the buffer and throws each time, which forces the path
  // where the content cannot be rewritten.
  CNewsItemStore starved{{locks, news, profile, downloads.Fn(), announcer, diagnostics, CurrentTimeValue,
                          [](std::string&, size_t) { throw std::bad_alloc(); }}};
  const std::string headline = Gb("【快讯】中国经济今年增长迅速");
  const std::string page = ArticlePage(headline + "<script>go()</script>");
  // The script element serves as a probe: finding it in the stored content shows that the text was
  // kept byte for byte.
  const std::string description = Repeat(Gb("摘要"), 140) + "<script>go()</script>";
  EXPECT_EQ(starved.StoreNewsItem(false, kTitle, kSource, "http://a/1.htm", kTime, page), 1);
  EXPECT_EQ(starved.StoreNewsItem(true, kTitle, kSource, "http://a/2.htm", kTime, description), 1);
  ASSERT_TRUE(Stored("http://a/1.htm"));
  EXPECT_EQ(Stored("http://a/1.htm")->content, page);
  // The headline is found without the buffer, so the title still comes from the page although the
  // content stays unmarked.
  EXPECT_EQ(Stored("http://a/1.htm")->title, headline);
  ASSERT_TRUE(Stored("http://a/2.htm"));
  EXPECT_EQ(Stored("http://a/2.htm")->content, description);
  // The size asked for is twice the content plus 256 bytes, and the message names that number, so
  // the expected line is worked out from the page.
  const std::string line = "StoreNewsItem : could not allocate " + std::to_string(page.size() * 2 + 256) +
                           " bytes, the content is stored as it came\n";
  EXPECT_TRUE(diagnostics.Has(line)) << line;
  EXPECT_EQ(announcer.records.size(), 2u);
}

TEST_F(NewsItemStoreTest, StoredTitleIsCleaned) {
  // 0xA1 0xA1 is the full-width space of the GB encodings. It is mixed here with ASCII white
  // space, so the cleaning has to go on until neither kind is left at an end.
  const std::string space = "\xA1\xA1";
  Offer(true, space + " \t" + kTitle + "\n " + space, "http://a/1", "description");
  EXPECT_EQ(Stored("http://a/1")->title, kTitle);
  EXPECT_EQ(FieldText(announcer.records.at(0).title), kTitle);
}

// Characters have to be told apart from the start of the text, because the last two bytes alone
// can mislead. In B0 A1 A1 the final A1 A1 looks like a space, but its first byte belongs to the
// character B0 A1, so nothing is cut; in B0 A1 A1 A1 the last pair is a real space and goes. Tabs
// and line breaks go from the middle as well.
TEST(CleanStoredTitleTest, SpacesAtBothEndsGoAndCharactersEndingIn0xA1Stay) {
  const std::string space = "\xA1\xA1";
  const std::string word = Gb("新闻");
  const std::string pause = Gb("、");      // 0xA1 0xA2
  const std::string closing = "\xB0\xA1";  // a character whose second byte is 0xA1
  struct Case {
    std::string title;
    std::string cleaned;
  };
  const Case cases[] = {
      {space + word + space, word},
      {space + space + " " + word + " " + space, word},
      {word + closing, word + closing},
      {word + closing + space, word + closing},
      {closing + space, closing},
      {word + closing + "\xA1", word + closing + "\xA1"},  // the last two bytes straddle a character
      {"a\tb\nc", "abc"},
      {" " + space + " ", ""},
      {word + pause, word + pause},
  };
  // The title is turned into UTF-8 only for the failure message; the comparison is on the GB
  // bytes.
  for (const Case& c : cases) EXPECT_EQ(CleanStoredTitle(c.title), c.cleaned) << GbToUtf8(c.title);
}

}  // namespace
}  // namespace quorlane
