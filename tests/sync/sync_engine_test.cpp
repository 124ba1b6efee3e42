// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_engine.h"

#include <gtest/gtest.h>

#include <map>

#include "store/sync_tables.h"
#include "support/greader_server.h"
#include "support/recording_local.h"
#include "support/store_fixture.h"
#include "sync/greader_client.h"

namespace quorlane {
namespace {

using testing::GReaderServer;

using testing::RecordingLocal;

// Runs whole syncs of CSyncEngine between a GReaderServer and the two store databases, with
// RecordingLocal standing in for the program's own channels and items. A test changes one side,
// calls Sync and compares all of them. Each Sync builds a new client and engine, so whatever
// carries over from one run to the next lives in the databases, in local_ or on the server.
// Changes made here wait in a queue in the news database until a sync sends or drops them. Tests
// move time by changing clock_.
class SyncEngineTest : public testing::StoreFixture {
 protected:
  SyncEngineTest() : server_("reader", "s3cret") {
    tech_ = server_.AddFeed("科技新闻", "http://news.example/tech.xml", "科技");
    plain_ = server_.AddFeed("Plain", "http://plain.example/rss", "");
    server_.Start();
  }

  // The url ends in n and is the key under which local_ keeps the item, so n must not repeat
  // within a test. The times lie at clock_ - 1000 + n, in the past for n below 1000.
  int64_t AddItem(const std::string& feed, int n, bool read = false, bool starred = false) {
    GReaderServer::Item item;
    item.feedId = feed;
    item.title = "新闻" + std::to_string(n);
    item.url = "http://news.example/" + std::to_string(n);
    item.content = "<p>正文</p>";
    item.published = item.crawled = clock_ - 1000 + n;
    item.read = read;
    item.starred = starred;
    return server_.AddItem(item);
  }

  SyncResult<SyncCounts> Sync(const std::string& address, const std::string& password = "s3cret") {
    TransferLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    const Account account{AccountKind::kGReader, address, "reader"};
    CGReaderClient client(account, limits);
    // The engine gets a function that reads clock_ at each call, not a fixed time, so it follows
    // the clock of the fixture.
    CSyncEngine engine({locks, news, channels, account, client, local_, [this] { return clock_; }});
    return engine.Run(password);
  }
  SyncResult<SyncCounts> Sync() { return Sync(server_.Address()); }

  // Queues the change as the program would, under the database lock and stamped with clock_. The
  // ASSERT leaves only this helper, not the calling test.
  void Change(const std::string& url, QueuedChange kind) {
    CLockGuard held(locks.database);
    ASSERT_TRUE(QueueSyncChange(held, news, url, kind, clock_));
  }
  // The temporary guard holds the lock until the whole expression is done. The count stops at the
  // limit of 1000.
  size_t Waiting() { return SelectSyncQueue(CLockGuard(locks.database), news, 1000).size(); }

  GReaderServer server_;
  RecordingLocal local_;
  std::string tech_;
  std::string plain_;
  int64_t clock_ = std::time(nullptr);
};

TEST_F(SyncEngineTest, FirstSyncBringsFeedsItemsAndStatesThenOnlyWhatChanged) {
  // Multiples of 3 go to plain_ and the rest to tech_; even n is read and multiples of 5 are
  // starred. Item 7 is thus in tech_, unread and without a star.
  for (int n = 0; n < 250; ++n) AddItem(n % 3 ? tech_ : plain_, n, n % 2 == 0, n % 5 == 0);
  const auto first = Sync();
  ASSERT_TRUE(first.Ok()) << first.status.detail;
  EXPECT_EQ(first.value.feeds, 2);
  EXPECT_EQ(first.value.storedItems, 250);
  EXPECT_EQ(local_.channels, (std::map<std::string, std::string>{{"http://news.example/tech.xml", "科技"},
                                                                 {"http://plain.example/rss", ""}}));
  const auto& item = local_.items.at("http://news.example/7");
  EXPECT_EQ(item.channel, "http://news.example/tech.xml");
  EXPECT_EQ(item.title, "新闻7");
  EXPECT_EQ(item.content, "<p>正文</p>");
  // 0 and 10 are read and starred, 5 is starred only, and 7 is neither.
  for (const int n : {0, 5, 7, 10}) {
    EXPECT_EQ(local_.items.at("http://news.example/" + std::to_string(n)).read, n % 2 == 0) << n;
    EXPECT_EQ(local_.items.at("http://news.example/" + std::to_string(n)).starred, n % 5 == 0) << n;
  }

  // Nothing new: the items are asked for as newer than the last sync, nothing is stored again.
  const std::string contents = "/reader/api/0/stream/contents/user/-/state/com.google/reading-list";
  clock_ += 60;
  const auto again = Sync();
  ASSERT_TRUE(again.Ok());
  EXPECT_EQ(again.value.storedItems, 0);
  // stores counts every StoreItem call, so it would also show an item stored a second time under
  // the same url, which the size of the map would not.
  EXPECT_EQ(local_.stores, 250);
  EXPECT_NE(server_.Http().LastRequest(GReaderServer::Path(contents)).target.find("ot="), std::string::npos);

  // A new item, a state changed on the server and a feed gone.
  server_.SetState(1, true, true, clock_);
  // With n = 1000 the crawl time is clock_ itself, so the item is not older than the last sync.
  AddItem(tech_, 1000);
  {
    // A separate client plays another device of the same user, so the engine learns of the lost
    // feed only from the server.
    CGReaderClient other({AccountKind::kGReader, server_.Address(), "reader"}, TransferLimits{});
    ASSERT_TRUE(other.Login("s3cret").Ok());
    ASSERT_TRUE(other.Unsubscribe(plain_).Ok());
  }
  const auto third = Sync();
  ASSERT_TRUE(third.Ok()) << third.status.detail;
  EXPECT_EQ(third.value.storedItems, 1);
  EXPECT_EQ(third.value.feeds, 1);
  EXPECT_EQ(local_.channels.count("http://plain.example/rss"), 0u);
  EXPECT_FALSE(IsSyncChannel(CLockGuard(locks.database), channels, "http://plain.example/rss"));
  EXPECT_TRUE(local_.items.at("http://news.example/0").starred);
  EXPECT_TRUE(local_.items.count("http://news.example/1000"));
}

TEST_F(SyncEngineTest, ChangesMadeHereReachTheServerInOrderAndLeaveTheQueue) {
  const int64_t a = AddItem(tech_, 1);
  const int64_t b = AddItem(tech_, 2, true);
  // The changes below name items by url, so a sync has to bring the items in first.
  ASSERT_TRUE(Sync().Ok());
  Change("http://news.example/1", QueuedChange::kRead);
  Change("http://news.example/1", QueuedChange::kStar);
  Change("http://news.example/2", QueuedChange::kUnread);
  Change("http://news.example/1", QueuedChange::kUnread);

  const auto sent = Sync();
  ASSERT_TRUE(sent.Ok()) << sent.status.detail;
  // Three for item 1 and one for item 2: its read and the later unread are both sent, and their
  // order leaves it unread.
  EXPECT_EQ(sent.value.sentChanges, 4);
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_FALSE(server_.FindItem(a)->read);
  EXPECT_TRUE(server_.FindItem(a)->starred);
  EXPECT_FALSE(server_.FindItem(b)->read);
  // The states read back agree with what was sent.
  EXPECT_TRUE(local_.items.at("http://news.example/1").starred);
  EXPECT_FALSE(local_.items.at("http://news.example/2").read);
}

TEST_F(SyncEngineTest, TheLaterChangeWinsAConflict) {
  const int64_t a = AddItem(tech_, 1);
  const int64_t b = AddItem(tech_, 2);
  ASSERT_TRUE(Sync().Ok());
  // Read here, starred there later: the server's change stands and ours is dropped. Starred here
  // after the server's older change: ours goes out.
  Change("http://news.example/1", QueuedChange::kRead);
  {
    CLockGuard held(locks.database);
    // Records a change 10 seconds after the one just queued at clock_, which makes the queued one
    // the older of the two.
    SaveSyncItem(held, news, {std::to_string(a), "http://news.example/1", clock_ + 10});
  }
  server_.SetState(a, false, true, clock_ + 10);
  // Stamped clock_, while the server's copy of item 2 dates from clock_ - 998, so the local change
  // is the later one.
  Change("http://news.example/2", QueuedChange::kStar);
  const auto result = Sync();
  ASSERT_TRUE(result.Ok()) << result.status.detail;
  EXPECT_EQ(result.value.droppedChanges, 1);
  EXPECT_EQ(result.value.sentChanges, 1);
  EXPECT_FALSE(server_.FindItem(a)->read);
  EXPECT_FALSE(local_.items.at("http://news.example/1").read);
  EXPECT_TRUE(local_.items.at("http://news.example/1").starred);
  EXPECT_TRUE(server_.FindItem(b)->starred);
}

TEST_F(SyncEngineTest, FailuresKeepTheQueueAndTheStates) {
  const int64_t a = AddItem(tech_, 1);
  ASSERT_TRUE(Sync().Ok());
  Change("http://news.example/1", QueuedChange::kStar);
  // A copy, since a failed sync must leave the states as they are at this point.
  const auto before = local_.items;

  EXPECT_EQ(Sync(server_.Address(), "wrong").status.error, SyncError::kWrongCredentials);
  server_.SetUnavailable(true);
  EXPECT_EQ(Sync().status.error, SyncError::kServerDown);
  // Still exactly one after two failed runs: the entry was neither lost nor queued twice.
  EXPECT_EQ(Waiting(), 1u);
  EXPECT_EQ(local_.items.at("http://news.example/1").starred, before.at("http://news.example/1").starred);
  EXPECT_FALSE(server_.FindItem(a)->starred);
  // A server that is not there at all leaves the tables as they are, whatever its address.
  testing::LocalHttpServer gone;
  gone.Start();
  const std::string goneAddress = gone.Url("/api/greader.php");
  gone.Stop();
  EXPECT_EQ(Sync(goneAddress).status.error, SyncError::kServerDown);
  EXPECT_EQ(Waiting(), 1u);

  // The queue outlives the store's connection, as it does a killed program.
  news.Close();
  // The same file in the test's folder, so the waiting change can only come from what was written
  // to disk.
  news.Open(dir.File("webhtml.ncx"));
  server_.SetUnavailable(false);
  const auto sent = Sync();
  ASSERT_TRUE(sent.Ok()) << sent.status.detail;
  // The failed attempts leave nothing extra behind: the change goes out once.
  EXPECT_EQ(sent.value.sentChanges, 1);
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_TRUE(server_.FindItem(a)->starred);
}

}  // namespace
}  // namespace quorlane
