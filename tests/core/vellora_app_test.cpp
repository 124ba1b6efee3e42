// SPDX-License-Identifier: GPL-3.0-or-later
// The application core's own commands, on a store in a temporary data folder.
#include "core/runtime/vellora_app.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

// Runs the application core against real store files in a temporary folder and checks its commands
// through their results, the view models and the database rows. A test calls Start first, fills
// the databases directly through InsideOf, and then has the core reload its tree or list, since
// rows written that way do not reach the views by themselves. List loads finish in the background,
// so WaitForLoad has to come between a command that starts one and any look at the news list.
class VelloraAppTest : public ::testing::Test {
 protected:
  void Start() {
    app = std::make_unique<CVelloraApp>(profile, status,
                                        CVelloraApp::Options{.folder = {dir.path() / "data", true}});
  }
  void WaitForLoad() { InsideOf(*app).loader.Wait(); }
  // Writes the row straight into the news database, past the core, so channel counts and the news
  // list show it after the next reload and not before. The source is the address of the channel
  // that the item is counted under.
  void Store(const std::string& url, const std::string& source) {
    const std::string now = FormatTimestamp(CurrentTimeValue());
    EXPECT_TRUE(StoreNewsItemRow(InsideOf(*app).news, InsideOf(*app).locks.database,
                                 {"title " + url, url, now, source, "text"}));
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink status;
  // Declared last and therefore destroyed first, while the folder, profile and status sink it was
  // built with still exist.
  std::unique_ptr<CVelloraApp> app;
};

TEST_F(VelloraAppTest, FirstStartCreatesBothFilesWithTheirTables) {
  Start();
  ASSERT_TRUE(app->StoreOpen()) << app->StoreError();
  EXPECT_TRUE(InsideOf(*app).news.GetSchema()->HasObject("news_cont", "table"));
  EXPECT_TRUE(InsideOf(*app).news.GetSchema()->HasObject("news_url", "table"));
  EXPECT_TRUE(InsideOf(*app).channels.GetSchema()->HasObject("channels", "table"));
  EXPECT_TRUE(InsideOf(*app).channels.GetSchema()->HasObject("disp_tree", "table"));
  // The files are read after the shutdown, when the core has finished with them and no journal may
  // remain beside the store.
  app->Shutdown();
  for (const char* file : {"vellora.ncx", "webhtml.ncx"}) {
    // The explicit length keeps the terminating zero, which is the sixteenth byte of the header; a
    // plain literal would stop at fifteen.
    EXPECT_EQ(testing::ReadFileBytes(dir.path() / "data" / file).substr(0, 16),
              std::string("Ovalith format1\0", 16));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "webhtml.ncx-journal"));
}

// The user learns which of the two files will not open, and why.
TEST_F(VelloraAppTest, AFileThatCannotOpenIsNamedWithItsCause) {
  const struct {
    const char* file;
    bool folder;
    const char* said;
  } cases[] = {
      {"vellora.ncx", false, "vellora.ncx cannot be opened: the store file is damaged"},
      {"webhtml.ncx", false, "webhtml.ncx cannot be opened: the store file is damaged"},
      {"webhtml.ncx", true, "webhtml.ncx is a folder, not a store file"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path folder = dir.path() / "data";
    // Each round starts from an empty folder, so that the one bad file is the sole cause of the
    // error and the other file can be created normally.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.folder) {
      std::filesystem::create_directory(folder / c.file);
    } else {
      // The bytes are no valid store header, which is reported as damage; a folder in the file's
      // place gets a message of its own.
      testing::WriteFileBytes(folder / c.file, std::string(4096, 'x'));
    }
    Start();
    EXPECT_NE(app->StoreError().find(c.said), std::string::npos) << app->StoreError();
    // The core must be gone before the next round removes its folder. Start alone would not do,
    // because it builds the new core before the assignment destroys the old one.
    app.reset();
  }
}

TEST_F(VelloraAppTest, AStoreThatCannotOpenLeavesEveryCommandFailingCleanly) {
  std::filesystem::create_directories(dir.path() / "data");
  // The header is that of another file format. The length 23 counts its 15 characters, the zero
  // and the 7 letters after it; without the length the string would end at the zero.
  testing::WriteFileBytes(dir.path() / "data" / "vellora.ncx", std::string("SQLite format 3\0garbage", 23));
  Start();
  EXPECT_FALSE(app->StoreOpen());
  EXPECT_NE(app->StoreError().find("vellora.ncx cannot be opened: the store file is damaged"),
            std::string::npos)
      << app->StoreError();
  EXPECT_FALSE(app->ReloadChannelTree().Ok());
  app->ShowAllNews();
  // The list load is let run to its end even without a store, so that it cannot overlap the
  // commands that follow.
  WaitForLoad();
  EXPECT_FALSE(app->DeleteChannel("http://x/").Ok());
  EXPECT_FALSE(app->ClearOfflineContent().Ok());
  EXPECT_EQ(app->ShowNewsItem("http://x/1", nullptr).outcome, CNewsDisplay::Outcome::kFailed);
  InsideOf(*app).scheduler.RefreshAll();
  // The ticks follow a request to refresh everything, so the scheduler has work asked of it while
  // there is no store to read channels from.
  for (int i = 0; i < 5; ++i) app->SchedulerTick();
  EXPECT_TRUE(app->Ready());
  EXPECT_EQ(app->Views().channelTree.RowCount(), 0);
}

TEST_F(VelloraAppTest, SelectingAChannelListsItsNewsAndIgnoresDirectoriesAndTheSameChannel) {
  Start();
  // Dir gets the key 00000001, which A then names as its parent, while B sits at the top level
  // beside Dir. The tree rows therefore begin with Dir at 0 and A at 1, the numbers selected
  // below.
  EXPECT_TRUE(
      AddDirectory(InsideOf(*app).channels, InsideOf(*app).locks.database, "Dir", "00000001", "00000000"));
  EXPECT_TRUE(
      AddChannel(InsideOf(*app).channels, InsideOf(*app).locks.database, "http://a/", "A", "00000001"));
  EXPECT_TRUE(
      AddChannel(InsideOf(*app).channels, InsideOf(*app).locks.database, "http://b/", "B", "00000000"));
  Store("http://a/1", "http://a/");
  Store("http://b/1", "http://b/");
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  app->ShowAllNews();
  WaitForLoad();
  EXPECT_EQ(app->Views().newsList.RowCount(), 2);

  EXPECT_FALSE(app->SelectChannel(0));  // the directory
  ASSERT_TRUE(app->SelectChannel(1));   // A
  WaitForLoad();
  EXPECT_EQ(app->Current().Get(), "http://a/");
  ASSERT_EQ(app->Views().newsList.RowCount(), 1);
  EXPECT_EQ(app->Views().newsList.Text(0, list_column::kAddress), "http://a/1");
  // Selecting the listed channel again is refused, just as the directory was, so a caller must not
  // take false to mean that the row is a directory.
  EXPECT_FALSE(app->SelectChannel(1));  // already listed
}

TEST_F(VelloraAppTest, ATreeReloadedWithoutCountsNamesTheChannelsAndLeavesTheirCountsEmpty) {
  Start();
  EXPECT_TRUE(
      AddDirectory(InsideOf(*app).channels, InsideOf(*app).locks.database, "Dir", "00000001", "00000000"));
  EXPECT_TRUE(
      AddChannel(InsideOf(*app).channels, InsideOf(*app).locks.database, "http://a/", "A", "00000001"));
  Store("http://a/1", "http://a/");
  ASSERT_TRUE(app->ReloadChannelTreeWithoutCounts().Ok());
  const std::optional<ChannelEntry> a = app->Views().channels.CopyOf("http://a/");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->path, "Dir" + std::string(kPathSeparator) + "A");
  // One item is stored, yet the total stays 0 because this reload does not count, and a total of 0
  // is shown as an empty cell.
  EXPECT_EQ(a->total, 0);
  EXPECT_EQ(app->Views().channelTree.Text(a->row, tree_column::kTotal), "");
  // The listing names the channel all the same.
  std::vector<std::string> paths;
  ASSERT_TRUE(
      app->ListNewsItems(std::nullopt, [&](const ListedItem& item) { paths.emplace_back(item.path); }).Ok());
  EXPECT_EQ(paths, std::vector<std::string>{a->path});
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  // The entry is a copy taken before the second reload. Its row still fits because no channel was
  // added or removed in between.
  EXPECT_EQ(app->Views().channelTree.Text(a->row, tree_column::kTotal), "1");
}

TEST_F(VelloraAppTest, PreviousAndNextMoveTheSelection) {
  Start();
  // The rows go directly into the list model; moving the selection needs neither a store nor a
  // load.
  for (int i = 0; i < 3; ++i) app->Views().newsList.InsertRow(i, "", list_image::kUnread, true, 2);
  CReportModel& list = app->Views().newsList;
  EXPECT_EQ(app->NextNewsRow(), 0);  // nothing selected: the first row
  EXPECT_EQ(app->NextNewsRow(), 1);
  EXPECT_EQ(app->NextNewsRow(), 2);
  // The two ends differ: going past the last row returns -1 and leaves row 2 selected, whereas
  // going back from the first returns 0 again.
  EXPECT_EQ(app->NextNewsRow(), -1);  // already the last
  EXPECT_EQ(list.FirstSelected(), 2);
  EXPECT_EQ(app->PreviousNewsRow(), 1);
  EXPECT_EQ(app->PreviousNewsRow(), 0);
  EXPECT_EQ(app->PreviousNewsRow(), 0);  // row 0 stays
}

TEST_F(VelloraAppTest, ClearingAndDeletingKeepWhatTheyShould) {
  Start();
  EXPECT_TRUE(
      AddChannel(InsideOf(*app).channels, InsideOf(*app).locks.database, "http://a/", "A", "00000000"));
  Store("http://a/1", "http://a/");
  // Recorded so that the end of the test can show that clearing the news keeps the page records.
  RecordPage(InsideOf(*app).news, InsideOf(*app).locks.database, "http://a/1", "http://a/");
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  app->ShowAllNews();
  WaitForLoad();
  ASSERT_EQ(app->Views().channelTree.Text(0, tree_column::kTotal), "1");

  ASSERT_TRUE(app->DeleteChannel("http://a/").Ok());
  EXPECT_EQ(app->Views().channelTree.RowCount(), 0);
  EXPECT_EQ(app->Views().newsList.RowCount(), 0);
  // The temporary guard holds the database lock until the check has been evaluated and releases it
  // before the next command, which may need the lock itself.
  EXPECT_TRUE(IsNewsItemStored(CLockGuard(InsideOf(*app).locks.database), InsideOf(*app).news,
                               "http://a/1"));  // its news stays

  // The channel is added again because clearing must be seen to empty a count. The item kept from
  // before belongs to the same address and is counted for it once more.
  EXPECT_TRUE(
      AddChannel(InsideOf(*app).channels, InsideOf(*app).locks.database, "http://a/", "A", "00000000"));
  ASSERT_TRUE(app->ReloadChannelTree().Ok());
  app->ShowAllNews();
  WaitForLoad();
  ASSERT_TRUE(app->ClearOfflineContent().Ok());
  EXPECT_EQ(app->Views().newsList.RowCount(), 0);
  EXPECT_EQ(app->Views().channelTree.Text(0, tree_column::kTotal), "");  // the store's counts at once
  EXPECT_FALSE(
      IsNewsItemStored(CLockGuard(InsideOf(*app).locks.database), InsideOf(*app).news, "http://a/1"));
  // Clearing removed the item's row above but not this record for the same address.
  EXPECT_TRUE(IsPageRecorded(CLockGuard(InsideOf(*app).locks.database), InsideOf(*app).news, "http://a/1",
                             "http://a/"));
}

}  // namespace
}  // namespace quorlane
