// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/list_loader.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "base/serial_thread.h"
#include "core/reports/channel_tree.h"
#include "core/runtime/announce.h"
#include "support/capture_diagnostics.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

using testing::CaptureDiagnostics;

// 2005-03-01 10:00:00 in UTC+8.
constexpr TimeValue kNow = 1109642400;

// Joins a store, the view models and a loader whose clock stands still at kNow. Tests store rows,
// set window, current or starredOnly, run a load and then read the list and the channel tree. The
// loader sees later changes to these members because it works on the members themselves, not on
// copies.
class ListLoaderTest : public testing::StoreFixture {
 protected:
  // In a POSIX TZ value the sign is reversed, so CST-8 means eight hours east of UTC, which is
  // what kNow assumes. The zone is set before the store is prepared, so that no time is converted
  // under the machine's own zone.
  void SetUp() override {
    setenv("TZ", "CST-8", 1);
    tzset();
    StoreFixture::SetUp();
    ShowTree({});
  }
  // Channels A and B at the top level, and these.
  void ShowTree(const StoredChannelTree& more) {
    // Inserting at the front keeps A and B ahead of any extra channels. With no extra channels
    // they are rows 0 and 1 of the tree, and the tests read their counts there.
    StoredChannelTree stored = more;
    stored.channels.insert(stored.channels.begin(), {{"http://a/", "A", ""}, {"http://b/", "B", ""}});
    ShowChannelTree(CLockGuard(locks.view), views, stored);
  }
  void SetTotal(const char* channel, int total) {
    // The view lock covers both the lookup and the change. The result of Find is dereferenced
    // directly, so the channel must already be in the tree.
    CLockGuard view(locks.view);
    views.channels.RaiseCounts(view, *views.channels.Find(view, channel), total, 0);
  }
  void Store(const std::string& title, const std::string& url, const std::string& time,
             const std::string& source) {
    EXPECT_TRUE(StoreNewsItemRow(news, locks.database, {title, url, time, source, "content"}));
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    // Column 1 holds the title, and the result follows the row order, so comparing it also checks
    // the sorting.
    for (int i = 0; i < views.newsList.RowCount(); ++i) titles.push_back(views.newsList.Text(i, 1));
    return titles;
  }

  ViewModels views;
  CCurrentChannel current;
  std::atomic<int> window{0};
  std::atomic<bool> starredOnly{false};
  std::atomic<bool> ready{false};
  CaptureDiagnostics diagnostics;
  CStoreFailureLog failures{diagnostics};
  // The loader comes last because its initialiser uses the members above it; it is also destroyed
  // first, while they still exist. The fixed clock makes every time window end at kNow. The empty
  // function is the place where a later test waits for queued announcements.
  CListLoader loader{{locks, news, views, current, window, ready, failures, diagnostics, [] { return kNow; },
                      [] {}, &starredOnly}};
};

// Window 0 is 3600 seconds, so it opens at 09:00:00: the item of 09:01 is inside, the one of 08:59
// is not. The list is newest first, and the tree counts just the two items inside, both unread,
// which makes the channel bold.
TEST_F(ListLoaderTest, OneHourWindowKeeps59MinutesAndDrops61AndSetsReady) {
  Store("59", "http://a/1", "2005-03-01 09:01:00", "http://a/");
  Store("61", "http://a/2", "2005-03-01 08:59:00", "http://a/");
  Store("now", "http://a/3", "2005-03-01 10:00:00", "http://a/");
  EXPECT_TRUE(loader.LoadNewsList(std::nullopt).Ok());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"now", "59"}));
  EXPECT_TRUE(ready);
  EXPECT_FALSE(loader.Loading());
  EXPECT_EQ(views.channelTree.Text(0, tree_column::kTotal), "2");
  EXPECT_EQ(views.channelTree.Text(0, tree_column::kUnread), "2");
  EXPECT_TRUE(views.channelTree.Bold(0));
}

TEST_F(ListLoaderTest, SearchTextIsBoundWithItsApostropheAndPercentSign) {
  // Window 4 is 365 days, so the February items are all inside and only the search text decides.
  window = 4;
  Store("it's news", "http://a/1", "2005-02-01 00:00:00", "http://a/");
  Store("100% sure", "http://a/2", "2005-02-02 00:00:00", "http://a/");
  Store("100 sure", "http://a/3", "2005-02-03 00:00:00", "http://a/");
  // Pasted into the SQL text, the apostrophe would end the string literal and break the statement.
  EXPECT_TRUE(loader.LoadNewsList(std::string("it's")).Ok());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"it's news"}));
  // "it's news" has no 0 and drops out; the other two have a 0 with an s somewhere after it.
  EXPECT_TRUE(loader.LoadNewsList(std::string("0%s")).Ok());  // the percent sign matches any run
  EXPECT_EQ(Titles(), (std::vector<std::string>{"100 sure", "100% sure"}));
}

TEST_F(ListLoaderTest, ALoadOfOneChannelGivesEveryChannelTheStoresCountsForTheWindow) {
  window = 3;
  Store("a1", "http://a/1", "2005-02-27 00:00:00", "http://a/");
  Store("b1", "http://b/1", "2005-02-27 00:00:00", "http://b/");
  Store("b2", "http://b/2", "2005-02-28 00:00:00", "http://b/");
  Store("b old", "http://b/3", "2005-01-01 00:00:00", "http://b/");  // before the window
  {
    // The block gives the store's lock back before the load, which needs it for itself.
    CLockGuard database(locks.database);
    MarkNewsItemRead(database, news, "http://b/2");
  }
  SetTotal("http://b/", 7);  // stale counts of an earlier list
  SetTotal("http://a/", 9);
  // Only the items of A are listed, yet the stale 7 of B must be replaced too. B has two items
  // inside the window, one of them read, so it shows 2 in total and 1 unread, and stays bold.
  current.Set("http://a/");
  EXPECT_TRUE(loader.LoadNewsList(std::nullopt).Ok());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a1"}));
  const CReportModel& tree = views.channelTree;
  EXPECT_EQ(tree.Text(0, tree_column::kTotal), "1");
  EXPECT_EQ(tree.Text(1, tree_column::kTotal), "2");
  EXPECT_EQ(tree.Text(1, tree_column::kUnread), "1");
  EXPECT_TRUE(tree.Bold(1));
}

TEST_F(ListLoaderTest, TheStarredViewListsStarredItemsWhateverTheirAge) {
  // The starred view ignores this one-hour window for the list: the starred item of 2001 appears,
  // while the unstarred one from half an hour ago does not. The total of A is still 1, because
  // "new" is its only item inside the hour.
  window = 0;
  Store("old", "http://a/1", "2001-01-01 00:00:00", "http://a/");
  Store("new", "http://a/2", "2005-03-01 09:30:00", "http://a/");
  Store("other", "http://b/1", "2005-03-01 09:40:00", "http://b/");
  {
    CLockGuard database(locks.database);
    ASSERT_TRUE(StarNewsItem(database, news, "http://a/1", true));
    ASSERT_TRUE(StarNewsItem(database, news, "http://b/1", true));
  }
  starredOnly = true;
  EXPECT_TRUE(loader.LoadNewsList(std::nullopt).Ok());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"other", "old"}));
  // Choosing a channel narrows the starred items further, which leaves out "other" of channel B.
  current.Set("http://a/");
  std::vector<std::string> listed;
  EXPECT_TRUE(
      loader.ListNewsItems(std::nullopt, [&](const ListedItem& item) { listed.push_back(item.title); }).Ok());
  EXPECT_EQ(listed, std::vector<std::string>{"old"});
  // The counts stay those of the window.
  EXPECT_EQ(views.channelTree.Text(0, tree_column::kTotal), "1");
}

TEST_F(ListLoaderTest, TwoQuickLoadsEndWithTheSecondWindowOnly) {
  for (int i = 0; i < 300; ++i) {
    char time[32];
    // Spreads the items over the first half of February: i = 299 gives day 13, 11:59. They all lie
    // inside the year's window and outside the last hour.
    std::snprintf(time, sizeof time, "2005-02-%02d %02d:%02d:00", 1 + i / 24 % 28, i % 24, i % 60);
    Store("old" + std::to_string(i), "http://a/o" + std::to_string(i), time, "http://a/");
  }
  Store("recent", "http://a/r", "2005-03-01 09:30:00", "http://a/");
  window = 4;
  loader.Start(std::nullopt);
  window = 0;
  // However far the first load has got, none of its rows may remain beside those of the second.
  loader.Start(std::nullopt);
  // Shutdown is used here in place of Wait, so the list must already be in its final state when it
  // returns.
  loader.Shutdown();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"recent"}));
}

TEST_F(ListLoaderTest, ThreeQuickChannelChangesEndWithTheLastChannel) {
  window = 4;
  for (const char* channel : {"a", "b", "c"}) {
    for (int i = 0; i < 3; ++i) {
      Store(std::string(channel) + std::to_string(i),
            "http://" + std::string(channel) + "/" + std::to_string(i),
            "2005-02-0" + std::to_string(i + 1) + " 00:00:00", "http://" + std::string(channel) + "/");
    }
  }
  {
    // A running load, held at the store, keeps the three requests waiting together.
    CLockGuard database(locks.database);
    // Start alone does not show that the load has begun. The loop after it spins until Loading
    // says so; otherwise this request might still be waiting along with the three that follow.
    ASSERT_TRUE(loader.Start(std::nullopt));
    while (!loader.Loading()) std::this_thread::yield();
    for (const char* channel : {"http://a/", "http://b/", "http://c/"}) {
      current.Set(channel);
      ASSERT_TRUE(loader.Start(std::nullopt));
    }
  }
  // Waiting happens after the block, because a load held at the database lock could not finish
  // while this thread keeps it.
  loader.Wait();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"c2", "c1", "c0"}));
}

// The item can reach the list by two ways, read from the store by the load and added by its
// announcement. Whichever comes first, it may be listed and counted just once.
TEST_F(ListLoaderTest, AnItemStoredBeforeALoadButAnnouncedAfterItStartsIsListedAndCountedOnce) {
  window = 4;
  Store("late", "http://a/1", "2005-02-01 00:00:00", "http://a/");
  // The item's announcement still waits in the queue when the load starts.
  CSerialThread announcements;
  std::promise<void> release;
  // The shared future keeps the lambda copyable, which a plain future captured by value would not.
  announcements.Post([&, released = release.get_future().share()] {
    released.wait();
    AnnounceNewsItem(locks.view, views, current,
                     MakeNewsItemRecord("late", "http://a/", "http://a/1", "2005-02-01 00:00:00", "N"));
  });
  // Unlike the fixture's loader, this one is given a function that waits until the announcement
  // queue is empty.
  CListLoader waiting({locks, news, views, current, window, ready, failures, diagnostics, [] { return kNow; },
                       [&] { announcements.Wait(); }});
  ASSERT_TRUE(waiting.Start(std::nullopt));
  // The pause gives the load time to start while the announcement is still held back. The expected
  // result does not depend on how far it gets.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release.set_value();
  waiting.Wait();
  announcements.Wait();
  EXPECT_EQ(Titles(), std::vector<std::string>{"late"});
  EXPECT_EQ(views.channelTree.Text(0, tree_column::kTotal), "1");
  EXPECT_EQ(views.channelTree.Text(0, tree_column::kUnread), "1");
}

// Counts the rows each load puts into the list, and starts a new load at the first row.
class SecondLoadAtFirstRow final : public ReportListener {
 public:
  explicit SecondLoadAtFirstRow(CListLoader& loader) : loader_(loader) {}
  // A cleared list opens a new counter, and each inserted row adds to the latest one. Rows that
  // come before any clearing are ignored.
  void OnReportEvent(ReportEvent&& event) override {
    if (event.kind == ReportEvent::Kind::kCleared) rowsPerLoad.push_back(0);
    if (event.kind != ReportEvent::Kind::kInserted || rowsPerLoad.empty()) return;
    // The size check limits this to the first load; without it the second load would be restarted
    // at its own first row, and so on. Start is called from within a running load's event, so it
    // must return without waiting for that load.
    if (++rowsPerLoad.back() == 1 && rowsPerLoad.size() == 1) loader_.Start(std::nullopt);
  }
  std::vector<int> rowsPerLoad;

 private:
  CListLoader& loader_;
};

TEST_F(ListLoaderTest, ANewRequestStopsTheRunningLoadAfterItsCurrentRow) {
  window = 4;
  for (int i = 0; i < 50; ++i) {
    Store("t" + std::to_string(i), "http://a/" + std::to_string(i), "2005-02-01 00:00:00", "http://a/");
  }
  SecondLoadAtFirstRow listener(loader);
  views.newsList.SetListener(&listener);
  ASSERT_TRUE(loader.Start(std::nullopt));
  loader.Wait();
  // The listener is a local object and dies before the view models do, so it is detached first.
  views.newsList.SetListener(nullptr);
  // The first load stops after one row, and the second lists all 50.
  EXPECT_EQ(listener.rowsPerLoad, (std::vector<int>{1, 50}));
}

TEST_F(ListLoaderTest, ListedItemsAreTheRowsALoadShowsInItsOrder) {
  // Equal times, a title longer than the list's cell, markup and entities in titles, read
  // and unread items, a channel inside a directory and an item of no known channel.
  ShowTree({{{"Dir", "00000001", "00000000"}}, {{"http://c/", "C", "00000001"}}});
  Store(std::string(200, 'x'), "http://a/long", "2005-03-01 09:30:00", "http://a/");
  Store("<b>bold</b>&nbsp;&quot;q&quot;", "http://b/1", "2005-03-01 09:30:00", "http://b/");
  Store("same time", "http://c/1", "2005-03-01 09:30:00", "http://c/");
  Store("older", "http://c/2", "2005-03-01 09:10:00", "http://c/");
  Store("nowhere", "http://z/1", "2005-03-01 09:20:00", "http://z/");
  news.Executor().Execute("update news_cont set readflag = 'Y' where url = 'http://b/1'");
  // The empty channel stands for all channels. Both titles of C contain an "e", so none of the
  // four combinations comes out empty and the comparison always has rows to compare.
  for (const char* channel : {"", "http://c/"}) {
    for (const std::optional<std::string>& search :
         {std::optional<std::string>(), std::optional<std::string>("e")}) {
      SCOPED_TRACE(std::string(channel) + " " + search.value_or("-"));
      current.Set(channel);
      ASSERT_TRUE(loader.LoadNewsList(search).Ok());
      std::vector<std::vector<std::string>> shown;
      for (int row = 0; row < views.newsList.RowCount(); ++row) {
        const ReportRow r = views.newsList.Row(row);
        shown.push_back({r.image == list_image::kUnread ? "N" : "Y",
                         std::string(r.cells[list_column::kTitle]), std::string(r.cells[list_column::kPath]),
                         std::string(r.cells[list_column::kPublished]),
                         std::string(r.cells[list_column::kAddress])});
      }
      std::vector<std::vector<std::string>> listed;
      // ListNewsItems hands over its items one at a time without touching the list. The same
      // fields are gathered in the same order as above, so the cut of the long title, the
      // treatment of markup and the order of equal times must all agree with the rows shown.
      ASSERT_TRUE(loader
                      .ListNewsItems(search,
                                     [&](const ListedItem& item) {
                                       listed.push_back({item.unread ? "N" : "Y", item.title,
                                                         std::string(item.path), std::string(item.published),
                                                         std::string(item.url)});
                                     })
                      .Ok());
      EXPECT_EQ(listed, shown);
      EXPECT_FALSE(listed.empty());
    }
  }
}

// The table exists but lacks the columns the query needs, so this is an error rather than a case
// for repair. The message in the result is logged exactly once, and ready is set all the same, so
// a failed load does not leave it false.
TEST_F(ListLoaderTest, AReadErrorEndsTheLoadWithAMessage) {
  news.Executor().Execute("drop table news_cont; create table news_cont(title)");  // no such columns
  news.LoadSchema();
  const StoreResult result = loader.LoadNewsList(std::nullopt);
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(failures.Messages(), std::vector<std::string>{result.error});
  EXPECT_TRUE(ready);
}

TEST_F(ListLoaderTest, ADroppedNewsTableIsRepairedAtTheNextLoad) {
  news.Executor().Execute("drop table news_cont");
  // Rereading the schema makes the loss of the table known before the load. The load then creates
  // it again and succeeds with an empty list.
  news.LoadSchema();
  EXPECT_TRUE(loader.LoadNewsList(std::nullopt).Ok());
  EXPECT_EQ(views.newsList.RowCount(), 0);
  EXPECT_TRUE(news.GetSchema()->HasObject("news_cont", "table"));
  EXPECT_TRUE(ready);
}

TEST(TimeWindowTest, IndexesAndTheDefault) {
  EXPECT_EQ(TimeWindowSeconds(0), 3600);
  EXPECT_EQ(TimeWindowSeconds(4), 31536000);
  // Indexes outside the known windows, above or below, fall back to one day.
  EXPECT_EQ(TimeWindowSeconds(7), 86400);
  EXPECT_EQ(TimeWindowSeconds(-1), 86400);
}

}  // namespace
}  // namespace quorlane
