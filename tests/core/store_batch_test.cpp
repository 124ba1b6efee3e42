// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/store_batch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/capture_diagnostics.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// A batch over the news database with a clock the test moves; what is on disk is read through
// a second connection, which sees only committed rows.
class StoreBatchTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    reader.Open(dir.File("webhtml.ncx"));
  }
  CStoreBatch MakeBatch(std::optional<CStoreBatch::Holding> holding) {
    return CStoreBatch(
        news, locks.database, failures,
        [this](const NewsItemRecord& record) {
          // Before the lock is let go, or a list load could read the item and hear of it again.
          EXPECT_TRUE(locks.database.HeldByThisThread());
          announced.push_back(record.url);
        },
        holding, [this] { return now; });
  }
  void Store(CStoreBatch& batch, const std::string& url) {
    CLockGuard guard(locks.database);
    ASSERT_TRUE(StoreNewsItemRow(news, locks.database, {"t", url, "2005-01-01 00:00:00", "http://a/", "c"}));
    batch.Stored(MakeNewsItemRecord("t", "http://a/", url, "2005-01-01 00:00:00", "N"));
  }
  int OnDisk() {
    Ovalith::ResultSet* rows = reader.Executor().Select("select count(*) from news_cont");
    const int count = rows->Next() ? std::stoi(rows->FieldText(1)) : -1;
    reader.Executor().EndSelect();
    return count;
  }

  Ovalith::Database reader;
  testing::CaptureDiagnostics diagnostics;
  CStoreFailureLog failures{diagnostics};
  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> announced;
};

TEST_F(StoreBatchTest, WithoutHoldingEachDocumentIsCommittedAtTheEndOfItsScope) {
  CStoreBatch batch = MakeBatch(std::nullopt);
  std::vector<bool> committed;
  {
    CStoreBatch::Scope scope(batch);
    Store(batch, "u1");
    batch.AfterCommit([&](bool ok) { committed.push_back(ok); });
    EXPECT_EQ(OnDisk(), 0);
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(committed.empty());
  }
  EXPECT_EQ(OnDisk(), 1);
  EXPECT_EQ(announced, std::vector<std::string>{"u1"});
  EXPECT_EQ(committed, std::vector<bool>{true});
  batch.AfterCommit([&](bool ok) { committed.push_back(ok); });  // nothing open: at once
  EXPECT_EQ(committed, (std::vector<bool>{true, true}));
}

TEST_F(StoreBatchTest, WithoutHoldingTheTickNeverWaitsForTheDatabaseLock) {
  // Another thread holds the lock as a list load does; the tick must return meanwhile.
  CStoreBatch batch = MakeBatch(std::nullopt);
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool ticked = false;
  bool released = false;
  std::thread loader([&] {
    CLockGuard guard(locks.database);
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait_for(lock, 30s, [&] { return ticked; });  // bounded, so that a fault fails the test
    released = true;
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
  batch.CommitIfDue();
  {
    std::lock_guard lock(mutex);
    EXPECT_FALSE(released);
    ticked = true;
  }
  changed.notify_all();
  loader.join();
}

TEST_F(StoreBatchTest, HeldCommitsComeByAgeOrByCountAndTheWorkAfterThem) {
  CStoreBatch batch = MakeBatch(CStoreBatch::Holding{500ms, 3});
  std::vector<bool> committed;
  for (const char* url : {"a1", "a2"}) {
    CStoreBatch::Scope scope(batch);
    Store(batch, url);
    batch.AfterCommit([&](bool ok) { committed.push_back(ok); });
  }
  // Two documents later, young and small, the batch is still open.
  now += 499ms;
  batch.CommitIfDue();
  EXPECT_EQ(OnDisk(), 0);
  EXPECT_TRUE(announced.empty());
  EXPECT_TRUE(committed.empty());
  now += 1ms;
  batch.CommitIfDue();
  EXPECT_EQ(OnDisk(), 2);
  EXPECT_EQ(announced, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(committed, (std::vector<bool>{true, true}));

  // The third item of a document commits in the middle of it; the rest goes on in a new batch.
  {
    CStoreBatch::Scope scope(batch);
    for (const char* url : {"b1", "b2", "b3", "b4"}) Store(batch, url);
    EXPECT_EQ(OnDisk(), 5);
  }
  EXPECT_EQ(OnDisk(), 5);
  batch.Flush();
  EXPECT_EQ(OnDisk(), 6);
  EXPECT_EQ(announced.size(), 6u);
  batch.Flush();  // nothing held: nothing happens
  EXPECT_EQ(announced.size(), 6u);
}

}  // namespace
}  // namespace quorlane
