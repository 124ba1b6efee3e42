// SPDX-License-Identifier: GPL-3.0-or-later
// Writes and syncs that fail at every point of the store's work: the failure is reported,
// nothing counted is missing from the file, the other file is untouched, both files pass the
// engine's integrity check, and the next store succeeds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/locks.h"
#include "store/database.h"
#include "store/engine.h"
#include "store/header_vfs.h"
#include "store/statements.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::Fault;
using testing::FaultVfs;
using testing::FaultyCall;
using testing::ReadFileBytes;
using testing::TempDir;

constexpr const char* kNewsFile = "webhtml.ncx";
constexpr const char* kChannelsFile = "vellora.ncx";
constexpr int kSeedItems = 40;
constexpr int kBatchItems = 30;
constexpr int kMostFaultsPerSweep = 20;

std::string ItemUrl(int i) { return "http://news.example.com/item-" + std::to_string(i) + ".html"; }

bool StoreItem(Ovalith::Database& news, DatabaseLock& lock, int i) {
  const std::string url = ItemUrl(i);
  const std::string content(300, 'c');
  return StoreNewsItemRow(news, lock, {"Headline", url, "2005-03-01 10:00:00", "http://feed/a", content});
}

std::string Text(Ovalith::Database& database, const char* sql) {
  Ovalith::ResultSet* rows = database.Executor().Select(sql);
  std::string text = rows->Next() ? rows->FieldText(1) : "";
  database.Executor().EndSelect();
  return text;
}

int Count(Ovalith::Database& database, const char* sql) { return std::stoi(Text(database, sql)); }

// Both databases of one data folder, as the program keeps them open.
struct Stores {
  explicit Stores(const std::filesystem::path& folder) {
    news.Open((folder / kNewsFile).string());
    channels.Open((folder / kChannelsFile).string());
    EnsureStoreTables(CLockGuard(lock), news, channels);
  }
  DatabaseLock lock;
  Ovalith::Database news;
  Ovalith::Database channels;
};

// One piece of the store's work. Run returns what it counts as done (items stored, rows
// removed); Check looks at the files opened again and says whether that count is on disk.
struct Operation {
  const char* name;
  const char* file;  // the file whose writes and syncs fail
  std::function<int(Stores&)> run;
  std::function<bool(Stores&, int counted)> onDisk;
};

const Operation kOperations[] = {
    {"item store", kNewsFile, [](Stores& s) { return StoreItem(s.news, s.lock, 1000) ? 1 : 0; },
     [](Stores& s, int counted) {
       return Count(s.news, "select count(*) from news_cont") == kSeedItems + counted;
     }},
    {"batch commit", kNewsFile,
     [](Stores& s) {
       int stored = 0;
       CLockGuard guard(s.lock);
       BeginTransaction(guard, s.news);
       try {
         for (int i = 0; i < kBatchItems; ++i) stored += StoreItem(s.news, s.lock, 2000 + i) ? 1 : 0;
         CommitTransaction(guard, s.news);
       } catch (const Ovalith::SQLException&) {
         EndFailedTransaction(guard, s.news);
         throw;
       }
       return stored;
     },
     [](Stores& s, int counted) {
       const int rows = Count(s.news, "select count(*) from news_cont");
       // The batch goes in whole or not at all.
       return rows == kSeedItems + counted && (counted == 0 || counted == kBatchItems);
     }},
    {"clear", kNewsFile,
     [](Stores& s) {
       ClearOfflineContent(CLockGuard(s.lock), s.news);
       return kSeedItems;
     },
     [](Stores& s, int counted) {
       return Count(s.news, "select count(*) from news_cont") == kSeedItems - counted &&
              Count(s.news, "select count(*) from news_url") == 1;
     }},
    {"delete channel", kChannelsFile,
     [](Stores& s) {
       DeleteChannel(CLockGuard(s.lock), s.channels, "http://feed/a");
       return 1;
     },
     [](Stores& s, int counted) {
       return Count(s.channels, "select count(*) from channels") == 2 - counted;
     }},
    {"record page", kNewsFile,
     [](Stores& s) { return RecordPage(s.news, s.lock, "http://page/2", "http://feed/a"); },
     [](Stores& s, int counted) { return Count(s.news, "select count(*) from news_url") == 1 + counted; }},
};

struct FaultKind {
  const char* name;
  FaultyCall call;
  int code;
  bool sticky;
};

const FaultKind kFaultKinds[] = {
    {"full disk", FaultyCall::kWrite, SQLITE_FULL, true},
    {"write error", FaultyCall::kWrite, SQLITE_IOERR_WRITE, false},
    {"sync error", FaultyCall::kSync, SQLITE_IOERR_FSYNC, false},
};

class StoreFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureEngine(), SQLITE_OK);
    faults_ = &FaultVfs::Install(kHeaderVfsName);
    Stores seed(seed_.path());
    for (int i = 0; i < kSeedItems; ++i) ASSERT_TRUE(StoreItem(seed.news, seed.lock, i));
    ASSERT_TRUE(RecordPage(seed.news, seed.lock, "http://page/1", "http://feed/a"));
    ASSERT_TRUE(AddChannel(seed.channels, seed.lock, "http://feed/a", "a", "00000000"));
    ASSERT_TRUE(AddChannel(seed.channels, seed.lock, "http://feed/b", "b", "00000000"));
  }
  void TearDown() override { faults_->Disarm(); }

  // A fresh copy of the seeded data folder.
  std::filesystem::path FreshFolder(const TempDir& dir) const {
    for (const char* file : {kNewsFile, kChannelsFile}) {
      std::filesystem::copy_file(seed_.path() / file, dir.path() / file);
    }
    return dir.path();
  }

  // How many calls of that kind the operation makes on its file when nothing fails.
  int CallsOf(const Operation& operation, FaultyCall call) {
    TempDir dir;
    Stores stores(FreshFolder(dir));
    faults_->Arm({call, 0, 0, operation.file, false});
    operation.run(stores);
    const int calls = faults_->Calls();
    faults_->Disarm();
    return calls;
  }

  void RunWithFault(const Operation& operation, const FaultKind& kind, int nth) {
    SCOPED_TRACE(std::string(operation.name) + ", " + kind.name + " at call " + std::to_string(nth));
    TempDir dir;
    const std::filesystem::path folder = FreshFolder(dir);
    const char* other = operation.file == kNewsFile ? kChannelsFile : kNewsFile;
    const std::string otherBefore = ReadFileBytes(folder / other);
    int counted = 0;
    {
      Stores stores(folder);
      faults_->Arm({kind.call, nth, kind.code, operation.file, kind.sticky});
      bool failed = false;
      try {
        counted = operation.run(stores);
      } catch (const Ovalith::SQLException& e) {
        failed = true;
        counted = 0;
        EXPECT_EQ(e.Code() & 0xff, kind.code & 0xff) << e.what();
      }
      const bool fired = faults_->Fired();
      faults_->Disarm();
      EXPECT_EQ(failed, fired);
      EXPECT_FALSE(stores.news.InTransaction());
      EXPECT_EQ(ReadFileBytes(folder / other), otherBefore) << "the other file changed";
      // The program goes on with the same connections.
      EXPECT_TRUE(StoreItem(stores.news, stores.lock, 9000));
      EXPECT_TRUE(AddChannel(stores.channels, stores.lock, "http://feed/next", "next", "00000000"));
    }
    Stores reopened(folder);
    EXPECT_EQ(Text(reopened.news, "pragma integrity_check"), "ok");
    EXPECT_EQ(Text(reopened.channels, "pragma integrity_check"), "ok");
    // The next store's rows are there besides whatever the operation left.
    EXPECT_EQ(Count(reopened.news,
                    "select count(*) from news_cont where url = 'http://news.example.com/item-9000.html'"),
              1);
    reopened.news.Executor().Execute("delete from news_cont where url = ?", {ItemUrl(9000)});
    reopened.channels.Executor().Execute("delete from channels where url = ?", {"http://feed/next"});
    EXPECT_TRUE(operation.onDisk(reopened, counted)) << "counted " << counted;
  }

  TempDir seed_;
  FaultVfs* faults_ = nullptr;
};

TEST_F(StoreFaultsTest, EveryFailingWriteAndSyncIsReportedAndLosesNothingCounted) {
  for (const Operation& operation : kOperations) {
    for (const FaultKind& kind : kFaultKinds) {
      const int calls = CallsOf(operation, kind.call);
      EXPECT_GT(calls, 0) << operation.name << ", " << kind.name;
      // Every call where there are few, else an even spread that keeps the first and the last.
      const int step = std::max(1, calls / kMostFaultsPerSweep);
      for (int nth = 1; nth <= calls; nth += (nth + step > calls && nth != calls) ? calls - nth : step) {
        RunWithFault(operation, kind, nth);
      }
    }
  }
}

}  // namespace
}  // namespace quorlane
