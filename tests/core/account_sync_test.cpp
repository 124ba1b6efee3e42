// SPDX-License-Identifier: GPL-3.0-or-later
// The core's side of a feed server account, against the Google Reader API test server: the
// account's channels and items in the store, marks and stars sent back, failures that keep the
// states and the waiting changes.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>

#include "base/codepage.h"
#include "base/profile.h"
#include "feeds/feed_date.h"
#include "store/statements.h"
#include "store/sync_tables.h"
#include "support/app_insides.h"
#include "support/greader_server.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::GReaderServer;

class AccountSyncTest : public ::testing::Test {
 protected:
  AccountSyncTest() : server_("reader", "s3cret") {
    tech_ = server_.AddFeed("科技新闻", "http://news.example/tech.xml", "科技");
    plain_ = server_.AddFeed("Plain", "http://plain.example/rss", "");
    server_.Start();
    Start();
  }

  void Start() {
    app_.reset();
    TransferLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    app_ = std::make_unique<CVelloraApp>(
        profile_, status_, CVelloraApp::Options{.folder = {dir_.path(), true}, .limits = limits});
    ASSERT_TRUE(app_->StoreOpen()) << app_->StoreError();
    app_->SetTimeWindow(4);
  }

  int64_t AddItem(const std::string& feed, int n, bool read = false, bool starred = false,
                  const std::string& content = "<p>正文</p>") {
    GReaderServer::Item item;
    item.feedId = feed;
    item.title = "新闻" + std::to_string(n);
    item.url = Url(n);
    item.content = content;
    item.published = item.crawled = now_ - 1000 + n;
    item.read = read;
    item.starred = starred;
    return server_.AddItem(item);
  }
  static std::string Url(int n) { return "http://news.example/" + std::to_string(n); }

  void AddAccount(const std::string& address) {
    ASSERT_TRUE(app_->AddAccount({"greader", address, "reader"}));
  }
  SyncOutcome Sync(const std::string& password = "s3cret") { return app_->SyncAccount(password); }

  // Every stored item by address: whether it is unread, as the list shows it.
  std::map<std::string, bool> Listed() {
    std::map<std::string, bool> unread;
    EXPECT_TRUE(
        app_->ListNewsItems(std::nullopt,
                            [&](const ListedItem& item) { unread[std::string(item.url)] = item.unread; })
            .Ok());
    return unread;
  }
  bool Starred(int n) { return app_->IsStarred(Url(n)).value; }
  size_t Waiting() {
    CVelloraApp::Parts& p = InsideOf(*app_);
    return SelectSyncQueue(CLockGuard(p.locks.database), p.news, 1000).size();
  }

  GReaderServer server_;
  testing::TempDir dir_;
  CMemoryProfile profile_;
  testing::RecordingStatusSink status_;
  std::unique_ptr<CVelloraApp> app_;
  std::string tech_;
  std::string plain_;
  int64_t now_ = std::time(nullptr);
};

TEST_F(AccountSyncTest, TheServersFeedsAndItemsBecomeChannelsAndStoredNews) {
  const int64_t quantum = AddItem(tech_, 1, false, true, "<p>量子计算的新进展 😀</p>");
  AddItem(tech_, 2, true);
  AddItem(plain_, 3);
  AddAccount(server_.Address());

  const SyncOutcome first = Sync();
  ASSERT_TRUE(first.Ok()) << first.message;
  EXPECT_EQ(first.feeds, 2);
  EXPECT_EQ(first.newItems, 3);
  EXPECT_EQ(first.statesChanged, 0);

  // One top directory named after the account, a directory below it per server folder.
  std::map<std::string, std::vector<std::string>> directories;
  for (const ChannelEntry& entry : app_->Views().channels.CopyAll())
    directories[entry.address] = entry.directories;
  EXPECT_EQ(directories, (std::map<std::string, std::vector<std::string>>{
                             {"http://news.example/tech.xml", {"reader@127.0.0.1", Utf8ToGb("科技")}},
                             {"http://plain.example/rss", {"reader@127.0.0.1"}}}));
  EXPECT_EQ(Listed(), (std::map<std::string, bool>{{Url(1), true}, {Url(2), false}, {Url(3), true}}));
  EXPECT_TRUE(Starred(1));
  EXPECT_FALSE(Starred(2));
  // The text went through the store's path: searchable, and the character GB2312 lacks kept.
  const SearchResult found = app_->SearchNews({.text = Utf8ToGb("量子")});
  ASSERT_EQ(found.items.size(), 1u);
  {
    CVelloraApp::Parts& p = InsideOf(*app_);
    const auto stored = SelectNewsItem(CLockGuard(p.locks.database), p.news, Url(1));
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->content.find("&#128512;"), std::string::npos);
  }

  // Nothing changed: nothing stored again, no state changed.
  const SyncOutcome again = Sync();
  ASSERT_TRUE(again.Ok()) << again.message;
  EXPECT_EQ(again.newItems, 0);
  EXPECT_EQ(again.statesChanged, 0);

  // Read and starred on the server: the states follow.
  server_.SetState(quantum, true, false, now_ + 5);
  const SyncOutcome states = Sync();
  ASSERT_TRUE(states.Ok()) << states.message;
  EXPECT_EQ(states.statesChanged, 1);
  EXPECT_FALSE(Listed().at(Url(1)));
  EXPECT_FALSE(Starred(1));
}

TEST_F(AccountSyncTest, MarksAndStarsMadeHereReachTheServerAndLocalOnesStayHere) {
  const int64_t a = AddItem(tech_, 1);
  const int64_t b = AddItem(tech_, 2);
  const int64_t c = AddItem(plain_, 3, true);
  AddAccount(server_.Address());
  ASSERT_TRUE(Sync().Ok());
  // A local channel's item: its marks never go to the server.
  {
    CVelloraApp::Parts& p = InsideOf(*app_);
    const std::string published = FormatTimestamp(std::time(nullptr));
    ASSERT_TRUE(
        StoreNewsItemRow(p.news, p.locks.database,
                         {"local", "http://local.example/1", published, "http://local.example/rss", "text"}));
  }
  ASSERT_TRUE(app_->MarkRead(MarkTarget::Items({"http://local.example/1"})).store.Ok());
  EXPECT_EQ(Waiting(), 0u);

  // A whole channel's mark, one item's unread mark and a star.
  EXPECT_EQ(app_->MarkRead(MarkTarget::Channels({"http://news.example/tech.xml"})).changed, 2);
  EXPECT_EQ(app_->MarkRead(MarkTarget::Items({Url(3)}), false).changed, 1);
  EXPECT_TRUE(app_->StarItem(Url(2)).value);
  EXPECT_EQ(Waiting(), 4u);

  const SyncOutcome sent = Sync();
  ASSERT_TRUE(sent.Ok()) << sent.message;
  EXPECT_EQ(sent.sentChanges, 4);
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_TRUE(server_.FindItem(a)->read);
  EXPECT_TRUE(server_.FindItem(b)->read);
  EXPECT_TRUE(server_.FindItem(b)->starred);
  EXPECT_FALSE(server_.FindItem(c)->read);
  // The states read back agree with what was sent.
  EXPECT_EQ(sent.statesChanged, 0);
  EXPECT_FALSE(Listed().at(Url(1)));
}

TEST_F(AccountSyncTest, AChangeOutlivesTheProgramUntilTheNextSync) {
  const int64_t a = AddItem(tech_, 1);
  AddAccount(server_.Address());
  ASSERT_TRUE(Sync().Ok());
  ASSERT_TRUE(app_->StarItem(Url(1)).value);
  ASSERT_EQ(app_->MarkRead(MarkTarget::All()).changed, 1);
  // Gone without a sync, as a killed program goes: the change is on disk with the mark.
  Start();
  EXPECT_FALSE(server_.FindItem(a)->starred);
  const SyncOutcome sent = Sync();
  ASSERT_TRUE(sent.Ok()) << sent.message;
  EXPECT_EQ(sent.sentChanges, 2);
  EXPECT_TRUE(server_.FindItem(a)->starred);
  EXPECT_TRUE(server_.FindItem(a)->read);
}

TEST_F(AccountSyncTest, FailuresSayWhatHappenedAndKeepStatesAndChanges) {
  EXPECT_EQ(Sync().failure, SyncFailure::kNoAccount);
  const int64_t a = AddItem(tech_, 1);
  AddAccount(server_.Address());
  ASSERT_TRUE(Sync().Ok());
  ASSERT_TRUE(app_->StarItem(Url(1)).value);
  server_.SetState(a, true, std::nullopt, now_ + 5);

  const SyncOutcome wrong = Sync("wrong");
  EXPECT_EQ(wrong.failure, SyncFailure::kWrongCredentials);
  EXPECT_NE(wrong.message.find(Utf8ToGb("用户名或密码错误")), std::string::npos) << wrong.message;
  server_.SetUnavailable(true);
  EXPECT_EQ(Sync().failure, SyncFailure::kServerDown);
  server_.SetUnavailable(false);
  server_.Stop();
  const SyncOutcome down = Sync();
  EXPECT_EQ(down.failure, SyncFailure::kServerDown);
  EXPECT_FALSE(down.message.empty());
  // Neither the server's read mark came in nor the star went out.
  EXPECT_TRUE(Listed().at(Url(1)));
  EXPECT_EQ(Waiting(), 1u);
}

TEST_F(AccountSyncTest, RemovingTheAccountKeepsItsChannelsAsLocalOnes) {
  AddItem(tech_, 1);
  AddAccount(server_.Address());
  ASSERT_TRUE(Sync().Ok());
  ASSERT_TRUE(app_->RemoveAccount().Ok());
  EXPECT_FALSE(app_->AccountOf());
  EXPECT_EQ(app_->Views().channels.CopyAll().size(), 2u);
  // Its items are local now: a mark waits for no server.
  ASSERT_TRUE(app_->StarItem(Url(1)).value);
  EXPECT_EQ(Waiting(), 0u);
  EXPECT_FALSE(app_->AddAccount({"nntp", server_.Address(), "reader"}));
  EXPECT_FALSE(app_->AddAccount({"greader", "", "reader"}));
}

}  // namespace
}  // namespace quorlane
