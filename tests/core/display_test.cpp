// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/display.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "base/codepage.h"
#include "core/display/news_page.h"
#include "core/reports/channel_tree.h"
#include "core/runtime/announce.h"
#include "store/statements.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Checks what showing a news item does to the page file, the stored read mark, the unread count
// and the news list, and which of these stay as they were when a step fails. The sink takes the
// browser's place and records the page and address it is given. Its hook runs inside Navigate, so
// a test can act while a display is still under way. Tests store an item and set the unread count
// first, then call ShowNewsItem and read the outcome back from the store, the views and the page
// file.
class RecordingSink : public DisplaySink {
 public:
  void Navigate(const std::filesystem::path& page) override {
    navigated = page;
    // Calling an empty std::function throws, and most tests set no hook.
    if (during) during();
  }
  void PushAddress(std::string_view url) override { address = url; }
  std::filesystem::path navigated;
  std::string address;
  std::function<void()> during;
};

class DisplayTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ShowChannelTree(CLockGuard(locks.view), views, {{}, {{"http://feed", "feed", ""}}});
  }
  // The channel's unread items, as announcements count them.
  void SetUnread(int count) {
    CLockGuard view(locks.view);
    // This adds to the counts and does not replace them, so the result equals count only on the
    // first call after SetUp.
    views.channels.RaiseCounts(view, *views.channels.Find(view, "http://feed"), count, count);
  }
  void Store(const std::string& url, const std::string& content) {
    // The item names its channel with a trailing slash, while SetUp loads it without one. Lowering
    // the unread count therefore depends on the two being taken as the same address.
    EXPECT_TRUE(StoreNewsItemRow(news, locks.database,
                                 {"Title", url, "2005-03-01 10:00:00", "http://feed/", content}));
  }
  std::string Page() const { return testing::ReadFileBytes(DisplayFilesIn(dir.path()).page); }

  ViewModels views;
  CMemoryProfile profile;
  CNewsDisplay display{{locks, news, views, profile, dir.path(), "/usr/bin/quorlane"}};
  // The tree loaded in SetUp has no directories and a single channel, which is therefore row 0.
  int channelRow = 0;
};

TEST_F(DisplayTest, UnreadItemLowersTheCountMarksItReadAndShowsTheComposedPage) {
  Store("http://n/1", "<p>text</p>");
  const int row = views.newsList.InsertRow(0, "", list_image::kUnread, true, 2);
  // The row is given no address, so it is selected to let the display find the row it has to
  // update.
  views.newsList.SelectOnly(row);
  SetUnread(3);
  RecordingSink sink;
  EXPECT_EQ(display.ShowNewsItem("http://n/1", &sink).outcome, CNewsDisplay::Outcome::kShown);
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "2");  // the slash rule matched
  EXPECT_TRUE(views.channelTree.Bold(channelRow));
  EXPECT_EQ(SelectNewsItem(CLockGuard(locks.database), news, "http://n/1")->readflag, "Y");
  EXPECT_NE(Page().find("<div class=\"news_description\"><p>text</p></div>"), std::string::npos);
  EXPECT_EQ(sink.navigated, DisplayFilesIn(dir.path()).page);
  EXPECT_EQ(sink.address, "http://n/1");
  EXPECT_FALSE(views.newsList.Bold(row));
  EXPECT_EQ(views.newsList.Row(row).image, list_image::kRead);
  EXPECT_EQ(views.newsList.PreviewDepth(row), 0);

  // Shown again, read already: the count stays.
  EXPECT_EQ(display.ShowNewsItem("http://n/1", &sink).outcome, CNewsDisplay::Outcome::kShown);
  // The first display stored the flag "Y", and only an item still unread lowers the count, so it
  // stays at 2 and doesn't drop to 1.
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "2");
}

TEST_F(DisplayTest, LastUnreadEmptiesTheCellAndUnboldsTheChannel) {
  Store("http://n/2", "x");
  SetUnread(1);
  ASSERT_EQ(display.ShowNewsItem("http://n/2", nullptr).outcome, CNewsDisplay::Outcome::kShown);
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "");
  EXPECT_FALSE(views.channelTree.Bold(channelRow));
}

TEST_F(DisplayTest, AWholeDocumentIsShownAsStoredBehindThePolicyWithItsTextOnTheSide) {
  const std::string page = Utf8ToGb("<HTML><BODY><p>新闻</p></BODY></HTML>");
  Store("http://n/3", page);
  ASSERT_EQ(display.ShowNewsItem("http://n/3", nullptr).outcome, CNewsDisplay::Outcome::kShown);
  // Content that is already a whole document is not wrapped in the composed page; it is written as
  // stored with the policy put in front.
  EXPECT_EQ(Page(), WithContentSecurityPolicy(page));
  EXPECT_TRUE(Page().starts_with("<meta http-equiv=\"Content-Security-Policy\""));
  EXPECT_EQ(testing::ReadFileBytes(DisplayFilesIn(dir.path()).text), Utf8ToGb("新闻"));
}

TEST_F(DisplayTest, UnknownAddressWritesNothingAndASecondRequestDuringADisplayIsDropped) {
  Store("http://n/4", "first");
  ASSERT_EQ(display.ShowNewsItem("http://n/4", nullptr).outcome, CNewsDisplay::Outcome::kShown);
  EXPECT_EQ(display.ShowNewsItem("http://none", nullptr).outcome, CNewsDisplay::Outcome::kNotStored);
  EXPECT_NE(Page().find("first"), std::string::npos);  // the old page stays

  RecordingSink sink;
  CNewsDisplay::Outcome nested = CNewsDisplay::Outcome::kShown;
  // The second request runs on another thread and is joined before Navigate returns, so it is
  // certain to fall inside the first display. It must be turned away at once: if it waited for the
  // first to finish, both would wait for ever.
  sink.during = [&] {
    std::thread other([&] { nested = display.ShowNewsItem("http://n/4", nullptr).outcome; });
    other.join();
  };
  ASSERT_EQ(display.ShowNewsItem("http://n/4", &sink).outcome, CNewsDisplay::Outcome::kShown);
  EXPECT_EQ(nested, CNewsDisplay::Outcome::kDropped);
  // An empty address counts as dropped, not as not stored, even with no display running.
  EXPECT_EQ(display.ShowNewsItem("", nullptr).outcome, CNewsDisplay::Outcome::kDropped);
}

TEST_F(DisplayTest, APageThatCannotBeWrittenShowsNothingAndMarksNothing) {
  Store("http://n/5", "new");
  SetUnread(3);
  const int row = views.newsList.InsertRow(0, "", list_image::kUnread, true, 2);
  views.newsList.SelectOnly(row);
  // A folder where the page should be: no write replaces it, whoever runs the test.
  std::filesystem::create_directory(DisplayFilesIn(dir.path()).page);
  RecordingSink sink;
  // The write fails before anything else has happened, so the sink gets no page, the flag stays
  // "N", the count stays 3 and the row keeps its unread image.
  const CNewsDisplay::Result result = display.ShowNewsItem("http://n/5", &sink);
  EXPECT_EQ(result.outcome, CNewsDisplay::Outcome::kFailed);
  EXPECT_NE(result.error.find("vellora.htm"), std::string::npos) << result.error;
  EXPECT_TRUE(sink.navigated.empty());
  EXPECT_EQ(SelectNewsItem(CLockGuard(locks.database), news, "http://n/5")->readflag, "N");
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "3");
  EXPECT_EQ(views.newsList.Image(row), list_image::kUnread);
}

// The page is shown before the mark is written, so a failing mark still shows it.
TEST_F(DisplayTest, AReadMarkThatFailsIsReportedAndCountsStayButThePageIsShown) {
  Store("http://n/6", "new");
  SetUnread(3);
  const int row = views.newsList.InsertRow(0, "", list_image::kUnread, true, 2);
  views.newsList.SelectOnly(row);
  // SQLite now refuses writes on this connection but still reads. The item can be found and its
  // page composed, and only the read mark fails. It has to come after Store, which writes.
  news.Executor().Execute("pragma query_only = 1");
  RecordingSink sink;
  const CNewsDisplay::Result result = display.ShowNewsItem("http://n/6", &sink);
  // The outcome is kFailed although the page was shown, so a caller can't take kFailed to mean
  // that nothing appeared.
  EXPECT_EQ(result.outcome, CNewsDisplay::Outcome::kFailed);
  EXPECT_NE(result.error.find("cannot be written"), std::string::npos) << result.error;
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "3");
  EXPECT_EQ(views.newsList.Image(row), list_image::kUnread);
  EXPECT_EQ(sink.navigated, DisplayFilesIn(dir.path()).page);
  EXPECT_NE(Page().find("new"), std::string::npos);
}

TEST_F(DisplayTest, AnExceptionDuringADisplayLeavesTheNextOneFree) {
  Store("http://n/7", "x");
  RecordingSink sink;
  // Thrown from inside Navigate, while the display counts as running. The next call returning
  // kShown and not kDropped proves that this state is given up when the exception passes through.
  sink.during = [] { throw std::runtime_error("browser gone"); };
  EXPECT_THROW((void)display.ShowNewsItem("http://n/7", &sink), std::runtime_error);
  EXPECT_EQ(display.ShowNewsItem("http://n/7", nullptr).outcome, CNewsDisplay::Outcome::kShown);
}

TEST_F(DisplayTest, DisplaysAndAnnouncementsRacingOnOneChannelLoseNoCount) {
  constexpr int kItems = 3000;
  // One transaction without syncing keeps 3000 inserts quick. It is committed before the race
  // starts.
  news.Executor().Execute("pragma synchronous = off; begin");
  for (int i = 0; i < kItems; ++i) Store("http://n/r" + std::to_string(i), "x");
  news.Executor().Execute("commit");
  // Starting at 3000 matters: there are at most 3000 lowerings, so none can meet a count of zero,
  // where lowering does nothing and would spoil the sum.
  SetUnread(kItems);
  const NewsItemRecord record =
      MakeNewsItemRecord("t", "http://feed", "http://n/new", "2005-03-01 10:00:00", "N");
  std::thread announcer([&] {
    // The same record is announced every time, and each announcement still raises the unread count
    // by one.
    for (int i = 0; i < kItems; ++i) AnnounceNewsItem(locks.view, views, CCurrentChannel{}, record);
  });
  for (int i = 0; i < kItems; ++i) {
    // Every address is a different unread item, so each display lowers the count by exactly one.
    ASSERT_EQ(display.ShowNewsItem("http://n/r" + std::to_string(i), nullptr).outcome,
              CNewsDisplay::Outcome::kShown);
  }
  announcer.join();
  // 3000 at the start, less 3000 displays, plus 3000 announcements gives 3000 again. If one thread
  // overwrote the other's change, the sum would be off.
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), std::to_string(kItems));
}

}  // namespace
}  // namespace quorlane
