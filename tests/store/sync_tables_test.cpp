// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sync_tables.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Exercises the sync tables through both databases: saved items and queued changes are kept in
// news, while the account and its feeds are kept in channels. Every test starts with two saved
// items, "101" and "102", because a change is queued only for a URL that has a saved item. The
// tests then queue, read back and delete changes, roll them back, reopen the file, and replace or
// forget the account. Each call on the tables is made under a guard on the database lock.
class SyncTablesTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    CLockGuard held(locks.database);
    EnsureSyncTables(held, news, channels);
    SaveSyncItem(held, news, {"101", "http://a.example/1", 5});
    SaveSyncItem(held, news, {"102", "http://a.example/2", 6});
  }

  // The limit of 100 is far above the three rows a test queues at most, so this returns the whole
  // queue.
  std::vector<SyncQueueRow> Queue() { return SelectSyncQueue(CLockGuard(locks.database), news, 100); }
};

TEST_F(SyncTablesTest, QueuesChangesOfTheAccountsItemsOnlyInTheirOrder) {
  {
    CLockGuard held(locks.database);
    EXPECT_TRUE(QueueSyncChange(held, news, "http://a.example/2", QueuedChange::kStar, 20));
    // No item was saved under this URL, so the call returns false and adds no row, which is why
    // the queue holds three entries after four calls.
    EXPECT_FALSE(QueueSyncChange(held, news, "http://local.example/1", QueuedChange::kRead, 21));
    EXPECT_TRUE(QueueSyncChange(held, news, "http://a.example/1", QueuedChange::kRead, 22));
    // A later change to the same item does not replace the earlier one: the star and the unstar
    // stay as separate rows.
    EXPECT_TRUE(QueueSyncChange(held, news, "http://a.example/2", QueuedChange::kUnstar, 23));
  }
  const auto queued = Queue();
  ASSERT_EQ(queued.size(), 3u);
  // The caller passes only the URL; the remote id comes from the item saved in SetUp.
  EXPECT_EQ(queued[0].remoteId, "102");
  EXPECT_EQ(queued[0].kind, QueuedChange::kStar);
  EXPECT_EQ(queued[1].url, "http://a.example/1");
  EXPECT_EQ(queued[1].time, 22);
  EXPECT_EQ(queued[2].kind, QueuedChange::kUnstar);
  EXPECT_LT(queued[0].seq, queued[1].seq);

  EXPECT_EQ(SelectSyncQueue(CLockGuard(locks.database), news, 1).size(), 1u);
  // The bound is inclusive: passing the second entry's seq removes the first two and leaves the
  // third.
  DeleteSyncQueueThrough(CLockGuard(locks.database), news, queued[1].seq);
  const auto left = Queue();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].seq, queued[2].seq);
}

TEST_F(SyncTablesTest, AChangeAndItsQueueEntryStandOrFallTogether) {
  {
    CLockGuard held(locks.database);
    // Queueing joins the transaction the caller has opened, so the rollback takes the new row with
    // it.
    news.Executor().Execute("begin");
    ASSERT_TRUE(QueueSyncChange(held, news, "http://a.example/1", QueuedChange::kRead, 30));
    news.Executor().Execute("rollback");
    news.Executor().Execute("begin");
    ASSERT_TRUE(QueueSyncChange(held, news, "http://a.example/2", QueuedChange::kRead, 31));
    news.Executor().Execute("commit");
  }
  // What was committed is there for the next run of the program.
  news.Close();
  news.Open(dir.File("webhtml.ncx"));
  const auto queued = Queue();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].url, "http://a.example/2");
  // A seq once given is not given again, even after the queue was emptied.
  DeleteSyncQueueThrough(CLockGuard(locks.database), news, queued[0].seq);
  ASSERT_TRUE(
      QueueSyncChange(CLockGuard(locks.database), news, "http://a.example/2", QueuedChange::kUnread, 32));
  // The queue was empty before this insert, so numbering from the rows still present would fail
  // here.
  EXPECT_GT(Queue().at(0).seq, queued[0].seq);
}

TEST_F(SyncTablesTest, AccountKeepsItsSyncTimeUntilItNamesAnotherServerOrUser) {
  CLockGuard held(locks.database);
  EXPECT_FALSE(SelectSyncAccount(held, channels));
  SaveSyncAccount(held, channels, {"greader", "http://h/api", "me", 0});
  SetSyncedTime(held, channels, 1234);
  // Same server and user, so the stored 1234 outlives this save.
  SaveSyncAccount(held, channels, {"greader", "http://h/api", "me", 0});
  EXPECT_EQ(SelectSyncAccount(held, channels)->synced, 1234);
  // A different user alone is enough to reset the time to 0.
  SaveSyncAccount(held, channels, {"greader", "http://h/api", "you", 0});
  const auto account = SelectSyncAccount(held, channels);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, "you");
  EXPECT_EQ(account->synced, 0);
}

TEST_F(SyncTablesTest, ForgettingTheAccountLeavesOnlyLocalChannels) {
  CLockGuard held(locks.database);
  SaveSyncAccount(held, channels, {"ttrss", "http://h/tt-rss/api/", "me", 9});
  SaveSyncFeed(held, channels, {"feed/1", "http://a.example/rss", "user/-/label/科技"});
  SaveSyncFeed(held, channels, {"feed/2", "http://b.example/rss", ""});
  ASSERT_TRUE(QueueSyncChange(held, news, "http://a.example/1", QueuedChange::kRead, 1));
  EXPECT_TRUE(IsSyncChannel(held, channels, "http://a.example/rss"));
  EXPECT_FALSE(IsSyncChannel(held, channels, "http://local.example/rss"));
  ASSERT_EQ(SelectSyncFeeds(held, channels).size(), 2u);
  EXPECT_EQ(SelectSyncFeeds(held, channels)[0].folder, "user/-/label/科技");
  ForgetSyncFeed(held, channels, "feed/2");
  EXPECT_FALSE(IsSyncChannel(held, channels, "http://b.example/rss"));
  EXPECT_EQ(SelectSyncItem(held, news, "101")->url, "http://a.example/1");

  ForgetSyncAccount(held, news, channels);
  EXPECT_FALSE(SelectSyncAccount(held, channels));
  EXPECT_FALSE(IsSyncChannel(held, channels, "http://a.example/rss"));
  // Forgetting must clear news as well as channels, or items and changes of the old account would
  // remain.
  EXPECT_TRUE(SelectSyncItems(held, news).empty());
  EXPECT_TRUE(SelectSyncQueue(held, news, 10).empty());
}

}  // namespace
}  // namespace quorlane
