// SPDX-License-Identifier: GPL-3.0-or-later
// Read marks, stars, the store's counts, kept state images and the removal of old news, through
// the runtime's front door on a store in a temporary data folder.
#include "core/runtime/news_upkeep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/settings.h"
#include "core/runtime/vellora_app.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

// 2005-03-01 10:00:00 UTC.
constexpr TimeValue kNow = 1109671200;
constexpr int64_t kDay = 86400;

// With the UTC zone that SetUp sets, DaysAgo(7) gives 2005-02-22 10:00:00. Stamps run from the
// year down to the second, so comparing them as text with pubtime, as the queries below do, also
// orders them by time.
std::string DaysAgo(int days) { return FormatTimestamp(kNow - days * kDay); }

// Each test has its own data folder and a clock held at kNow, so item ages stay the same whenever
// the test runs. The helpers write rows straight into the databases, and LoadAll then brings them
// into the tree and the list.
class NewsUpkeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ. The zone belongs to the whole process, so it is set
    // before a test formats its first stamp.
    tzset();
    WriteSetting(profile, settings::kSelectTimeType, 3);  // the last 7 days
  }
  void Start() {
    // The old application has to be gone before the new one opens the same folder. Plain
    // assignment would build the new one first and destroy the old one afterwards, leaving both on
    // one store for a while.
    app.reset();
    // The folder, profile and status sink outlive the application, so a second call acts as a
    // restart: stored rows and settings written in between are found again.
    app = std::make_unique<CVelloraApp>(
        profile, status,
        CVelloraApp::Options{.folder = {dir.path() / "data", true}, .now = [] { return kNow; }});
    ASSERT_TRUE(app->StoreOpen()) << app->StoreError();
  }
  // The reference points into the current application; Start replaces that object, so fetch the
  // parts again after a restart.
  CVelloraApp::Parts& Inside() { return InsideOf(*app); }
  // Channel a at the top, b in directory 1, c in its subdirectory 2; two unread items each.
  void Subscribe() {
    Ovalith::Database& channels = Inside().channels;
    DatabaseLock& lock = Inside().locks.database;
    // The arguments are the name, the directory's own number and its parent's. Directory 2 names 1
    // as its parent, and so MarkTarget::Directory(1) must reach channel c as well as b.
    ASSERT_TRUE(AddDirectory(channels, lock, "one", "00000001", "00000000"));
    ASSERT_TRUE(AddDirectory(channels, lock, "two", "00000002", "00000001"));
    ASSERT_TRUE(AddChannel(channels, lock, "http://a/", "a", "00000000"));
    ASSERT_TRUE(AddChannel(channels, lock, "http://b/", "b", "00000001"));
    ASSERT_TRUE(AddChannel(channels, lock, "http://c/", "c", "00000002"));
    for (const char* channel : {"a", "b", "c"}) {
      for (const char* item : {"1", "2"})
        Store(Item(channel, item), std::string("http://") + channel + "/", 1);
    }
  }
  static std::string Item(std::string_view channel, std::string_view item) {
    return "http://" + std::string(channel) + "/" + std::string(item);
  }
  // The row goes in unread, and read = true flips the flag with a second statement. The 2000-byte
  // body gives each row enough weight for the file size test at the end.
  void Store(const std::string& url, const std::string& source, int daysAgo, bool read = false) {
    EXPECT_TRUE(StoreNewsItemRow(Inside().news, Inside().locks.database,
                                 {"title " + url, url, DaysAgo(daysAgo), source, std::string(2000, 'x')}));
    // The temporary guard lives until the end of this statement, so the lock covers the whole call
    // and is released right after it.
    if (read) MarkNewsItemRead(CLockGuard(Inside().locks.database), Inside().news, url);
  }
  void LoadAll() {
    ASSERT_TRUE(app->ReloadChannelTree().Ok());
    app->ShowAllNews();
    // The list is filled by the loader on its own time; without this wait the tests could look at
    // a half-filled list.
    Inside().loader.Wait();
  }
  // The condition is pasted into the SQL as it stands, so "1" counts every row. A result of -1
  // means the query gave no row, which no real count can equal.
  int StoredCount(const std::string& where) {
    CLockGuard guard(Inside().locks.database);
    Ovalith::ResultSet* rows =
        Inside().news.Executor().Select("select count(*) from news_cont where " + where);
    const int count = rows->Next() ? std::stoi(rows->FieldText(1)) : -1;
    Inside().news.Executor().EndSelect();
    return count;
  }
  // Tree row text of a channel's unread count, and the unread list rows, by channel address.
  std::string TreeUnread(const std::string& channel) {
    const std::optional<ChannelEntry> entry = app->Views().channels.CopyOf(channel);
    // An unknown channel gives "?", not the empty text that stands for nothing unread, so a
    // missing tree row cannot pass as a count of zero.
    return entry ? app->Views().channelTree.Text(entry->row, tree_column::kUnread) : "?";
  }
  std::map<std::string, bool> ListedUnread() {
    std::map<std::string, bool> unread;
    CReportModel& list = app->Views().newsList;
    for (int row = 0; row < list.RowCount(); ++row) {
      const ReportRow shown = list.Row(row);
      // Bold type and the unread image are two signs of one state; each reading of the list also
      // checks that they agree.
      EXPECT_EQ(shown.bold, shown.image == list_image::kUnread);
      unread[list.Text(row, list_column::kAddress)] = shown.image == list_image::kUnread;
    }
    return unread;
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink status;
  std::unique_ptr<CVelloraApp> app;
};

// Each case starts with all six items unread, marks one scope, and then compares the flags in the
// store, the list rows and the tree's counts with the same expected set.
TEST_F(NewsUpkeepTest, MarksOfEachScopeChangeTheStoreTheListAndTheCountsTogether) {
  const struct {
    const char* name;
    MarkTarget target;
    // Left empty, it stands for all six items. Directory 0 is such a case, because channel a and
    // directory 1 with its subtree all hang below the top level.
    std::vector<std::string> marked;
  } cases[] = {
      {"items", MarkTarget::Items({Item("a", "1"), Item("c", "2")}), {Item("a", "1"), Item("c", "2")}},
      {"channel", MarkTarget::Channels({"http://b/"}), {Item("b", "1"), Item("b", "2")}},
      {"directory with its subdirectory",
       MarkTarget::Directory(1),
       {Item("b", "1"), Item("b", "2"), Item("c", "1"), Item("c", "2")}},
      {"subdirectory", MarkTarget::Directory(2), {Item("c", "1"), Item("c", "2")}},
      {"top level", MarkTarget::Directory(0), {}},
      {"all", MarkTarget::All(), {}},
  };
  Start();
  Subscribe();
  LoadAll();
  const std::vector<std::string> everything = {Item("a", "1"), Item("a", "2"), Item("b", "1"),
                                               Item("b", "2"), Item("c", "1"), Item("c", "2")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case. Items still read from it would not count as changed, and the size
    // check below would come out too low.
    ASSERT_TRUE(app->MarkRead(MarkTarget::All(), false).store.Ok());
    const std::vector<std::string>& marked = c.marked.empty() ? everything : c.marked;
    const MarkResult result = app->MarkRead(c.target);
    ASSERT_TRUE(result.store.Ok()) << result.store.error;
    EXPECT_EQ(result.changed, static_cast<int>(marked.size()));
    EXPECT_EQ(app->MarkRead(c.target).changed, 0);  // already read
    std::map<std::string, bool> expected;
    std::map<std::string, int> unreadOf;
    for (const std::string& url : everything) {
      const bool unread = std::find(marked.begin(), marked.end(), url) == marked.end();
      expected[url] = unread;
      unreadOf[url.substr(0, url.rfind('/') + 1)] += unread ? 1 : 0;
      EXPECT_EQ(StoredCount("url = '" + url + "' and readflag = 'N'"), unread ? 1 : 0) << url;
    }
    EXPECT_EQ(ListedUnread(), expected);
    for (const auto& [channel, unread] : unreadOf) {
      EXPECT_EQ(TreeUnread(channel), unread > 0 ? std::to_string(unread) : "") << channel;
    }
  }
  // Marked unread again, and an address without an item is said back.
  const MarkResult again = app->MarkRead(MarkTarget::Items({Item("a", "1"), "http://a/none"}), false);
  // The last case left everything read, so one item changes, and channel a shows 1 because a/2
  // stays read.
  EXPECT_EQ(again.changed, 1);
  EXPECT_EQ(again.notStored, std::vector<std::string>{"http://a/none"});
  EXPECT_EQ(TreeUnread("http://a/"), "1");
}

TEST_F(NewsUpkeepTest, AMarkInStepsKeepsTheStoreTheListAndTheCountsTogetherAndMayStopBetweenSteps) {
  Start();
  Subscribe();
  Store("http://c/old", "http://c/", 30);  // marked, but outside the counts' window
  LoadAll();
  // The list is checked row by row against the stored flags, the tree against a count limited to
  // the last 7 days. Channel c therefore shows at most 2, although its 30-day-old item makes
  // three.
  const auto expectTogether = [&] {
    for (const auto& [url, unread] : ListedUnread()) {
      EXPECT_EQ(StoredCount("url = '" + url + "' and readflag = 'N'"), unread ? 1 : 0) << url;
    }
    for (const std::string channel : {"http://a/", "http://b/", "http://c/"}) {
      const int unread =
          StoredCount("source = '" + channel + "' and readflag = 'N' and pubtime > '" + DaysAgo(7) + "'");
      EXPECT_EQ(TreeUnread(channel), unread > 0 ? std::to_string(unread) : "") << channel;
    }
  };
  // Stopped after its first step, as a killed program stops: that step is done, no other.
  std::vector<std::pair<int, int>> heard;
  // Seven items are unread, and a step takes three. The callback's false ends the mark after that
  // step, which leaves four unread and counts as a stop, not as a store error.
  const MarkResult stopped =
      Inside().upkeep.Mark(MarkTarget::All(), true, {.rowsPerStep = 3, .progress = [&](int done, int total) {
                                                       heard.emplace_back(done, total);
                                                       return false;
                                                     }});
  ASSERT_TRUE(stopped.store.Ok()) << stopped.store.error;
  EXPECT_EQ(stopped.changed, 3);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{3, 7}}));
  EXPECT_EQ(StoredCount("readflag = 'N'"), 4);
  expectTogether();

  // Done in steps of two, with an item stored between two of them as a refresh stores it: the
  // mark takes the items it found at its start, and every step leaves all three agreeing.
  heard.clear();
  // The total is now 4, because items read in the first run are no longer part of the work. The
  // item stored when done is 2 raises neither the total nor the number of steps, and it stays
  // unread.
  const MarkResult rest =
      Inside().upkeep.Mark(MarkTarget::All(), true, {.rowsPerStep = 2, .progress = [&](int done, int total) {
                                                       heard.emplace_back(done, total);
                                                       // Runs in the middle of the mark, so each step must
                                                       // have reached the store, the list and the tree
                                                       // before its progress is told.
                                                       expectTogether();
                                                       if (done == 2)
                                                         Store("http://a/later", "http://a/", 30);
                                                       return true;
                                                     }});
  ASSERT_TRUE(rest.store.Ok()) << rest.store.error;
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{2, 4}, {4, 4}}));
  EXPECT_EQ(StoredCount("readflag = 'N'"), 1);
  EXPECT_EQ(StoredCount("url = 'http://a/later' and readflag = 'N'"), 1);

  // Back to unread a step of one item at a time.
  const MarkResult unread =
      Inside().upkeep.Mark(MarkTarget::Directory(1), false, {.rowsPerStep = 1, .progress = {}});
  // Two items of b, two of c and c/old make five. The tree still shows 2 for c, since c/old lies
  // outside the window.
  EXPECT_EQ(unread.changed, 5);  // c/old as well
  expectTogether();
  EXPECT_EQ(TreeUnread("http://b/"), "2");
  EXPECT_EQ(TreeUnread("http://c/"), "2");
}

TEST_F(NewsUpkeepTest, CountsAreTheStoresWhateverListIsLoadedAndFollowDeletesAndClears) {
  Start();
  Subscribe();
  Store("http://c/old", "http://c/", 30);  // outside the window
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  EXPECT_EQ(TreeUnread("http://c/"), "2");  // before any list load
  const std::optional<ChannelEntry> a = app->Views().channels.CopyOf("http://a/");
  // Loads the list with channel a alone. The counts of b and c must stay, because they come from
  // the store and not from the listed rows.
  ASSERT_TRUE(app->SelectChannel(a->row));
  Inside().loader.Wait();
  EXPECT_EQ(app->Views().newsList.RowCount(), 2);
  for (const char* channel : {"http://a/", "http://b/", "http://c/"}) EXPECT_EQ(TreeUnread(channel), "2");

  ASSERT_TRUE(app->DeleteChannel("http://c/").Ok());
  EXPECT_EQ(TreeUnread("http://a/"), "2");
  EXPECT_EQ(TreeUnread("http://b/"), "2");

  // The star protects b/1 from the clear below. Its unread flag survives too, so b goes from 2 to
  // 1 while a's cell becomes empty.
  ASSERT_TRUE(app->StarItem(Item("b", "1")).value);
  ASSERT_TRUE(app->ClearOfflineContent().Ok());
  EXPECT_EQ(TreeUnread("http://a/"), "");
  EXPECT_EQ(TreeUnread("http://b/"), "1");  // the starred item stays
}

TEST_F(NewsUpkeepTest, StateImagesComeBackFromTheKeptResultsAfterAReloadAndARestart) {
  Start();
  Subscribe();
  {
    CLockGuard guard(Inside().locks.database);
    // Written directly, as if a refresh had ended: a succeeded, b failed, and c gets no row, so c
    // must show the unknown image.
    SaveChannelResult(guard, Inside().channels, {"http://a/", "2 new", DaysAgo(0), 1, false});
    SaveChannelResult(guard, Inside().channels, {"http://b/", "HTTP 404 Not Found", DaysAgo(0), -1, true});
  }
  // The first round reloads the tree in the running application; the second reads the same kept
  // rows after Start has reopened the store.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(app->ReloadChannelTree().Ok());
    const std::optional<ChannelEntry> a = app->Views().channels.CopyOf("http://a/");
    const std::optional<ChannelEntry> b = app->Views().channels.CopyOf("http://b/");
    const std::optional<ChannelEntry> c = app->Views().channels.CopyOf("http://c/");
    EXPECT_EQ(app->Views().channelTree.StateImage(a->row), tree_image::kRss);
    EXPECT_EQ(app->Views().channelTree.StateImage(b->row), tree_image::kFailed);
    EXPECT_EQ(b->state, tree_image::kFailed);
    EXPECT_EQ(b->lastResult, "HTTP 404 Not Found");
    EXPECT_EQ(app->Views().channelTree.StateImage(c->row), tree_image::kUnknown);
    Start();  // a restart
  }
}

TEST_F(NewsUpkeepTest, RemovalKeepsUnreadAndStarredItemsAndThePageRegisterAndCountsWhatItRemoves) {
  Start();
  ASSERT_TRUE(AddChannel(Inside().channels, Inside().locks.database, "http://a/", "a", "00000000"));
  // Of the four items only this one is old, read and unstarred at a limit of 30 days. The others
  // each miss one of those conditions.
  Store("http://a/old-read", "http://a/", 40, true);
  Store("http://a/old-unread", "http://a/", 40);
  Store("http://a/old-starred", "http://a/", 40, true);
  Store("http://a/new-read", "http://a/", 2, true);
  for (const char* url : {"http://a/old-read", "http://a/old-starred"}) {
    ASSERT_TRUE(RecordPage(Inside().news, Inside().locks.database, url, "http://a/"));
  }
  ASSERT_TRUE(app->StarItem("http://a/old-starred").value);
  EXPECT_FALSE(app->StarItem("http://a/old-starred").value);  // already starred
  EXPECT_FALSE(app->StarItem("http://a/none").value);

  const StoreRead<int> count = app->CountOldNews(30);
  ASSERT_TRUE(count.store.Ok());
  EXPECT_EQ(count.value, 1);
  // At one day the 2-day-old read item joins old-read, which makes two. A limit of 0 counts
  // nothing, instead of treating every read item as old.
  EXPECT_EQ(app->CountOldNews(1).value, 2);
  EXPECT_EQ(app->CountOldNews(0).value, 0);
  const CleanupResult removed = app->RemoveOldNews(30);
  ASSERT_TRUE(removed.store.Ok()) << removed.store.error;
  EXPECT_EQ(removed.removed, count.value);
  EXPECT_EQ(StoredCount("1"), 3);
  EXPECT_EQ(StoredCount("url = 'http://a/old-read'"), 0);
  EXPECT_TRUE(app->IsPageRecorded("http://a/old-read").value);  // not fetched again

  // The setting does the same at the next start; the star kept its item through both.
  WriteSetting(profile, settings::kKeepReadDays, 1);
  Start();
  // The start with a limit of one day took new-read. The unread item and the starred one remain,
  // both 40 days old.
  EXPECT_EQ(StoredCount("1"), 2);
  EXPECT_EQ(StoredCount("url = 'http://a/old-starred'"), 1);
  app->SetStarredOnly(true);
  std::vector<std::string> starred;
  ASSERT_TRUE(
      app->ListNewsItems(std::nullopt, [&](const ListedItem& item) { starred.emplace_back(item.url); }).Ok());
  EXPECT_EQ(starred, std::vector<std::string>{"http://a/old-starred"});
  ASSERT_TRUE(app->StarItem("http://a/old-starred", false).value);
  // Without its star the item is an ordinary old read one, so the next removal takes it.
  EXPECT_EQ(app->RemoveOldNews(1).removed, 1);
}

TEST_F(NewsUpkeepTest, ALargeRemovalShrinksTheFileAndNoneRunsWhileARefreshIsAskedFor) {
  Start();
  {
    CLockGuard guard(Inside().locks.database);
    // One transaction around all 400 inserts spares a commit for each row. The guard ends with its
    // block, so Store can take the lock for itself.
    BeginTransaction(guard, Inside().news);
  }
  for (int i = 0; i < 400; ++i) Store("http://a/" + std::to_string(i), "http://a/", 40, true);
  {
    CLockGuard guard(Inside().locks.database);
    CommitTransaction(guard, Inside().news);
  }
  // No tick is driven here, so the request stays open, and the removal must refuse and leave all
  // 400 rows.
  app->RefreshAll();
  const CleanupResult refused = app->RemoveOldNews(30);
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(StoredCount("1"), 400);
  app->StopRefresh();
  Start();  // no cycle asked for
  const auto size = [&] { return std::filesystem::file_size(dir.path() / "data" / "webhtml.ncx"); };
  // 400 bodies of 2000 bytes make at least 800,000 bytes. Deleting rows alone leaves free pages
  // inside an SQLite file; the vacuum gives them back, which is why the size must fall below a
  // quarter.
  const uintmax_t before = size();
  const CleanupResult removed = app->RemoveOldNews(30);
  EXPECT_EQ(removed.removed, 400);
  EXPECT_TRUE(removed.vacuumed);
  EXPECT_LT(size(), before / 4);
}

}  // namespace
}  // namespace quorlane
