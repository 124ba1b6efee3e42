#include "core/display.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/news_page.h"
#include "feeds/codepage.h"
#include "store/statements.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

class RecordingSink : public DisplaySink {
 public:
  void Navigate(const std::filesystem::path& page) override {
    navigated = page;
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
    channelRow = views.channelTree.InsertChild(-1, false, "feed", 1, true, 0);
    views.channelTree.SetText(channelRow, tree_column::kAddress, "http://feed");
  }
  void Store(const std::string& url, const std::string& content) {
    StoreNewsItemRow(news, locks.database, {"Title", url, "2005-03-01 10:00:00", "http://feed/", content});
  }
  std::string Page() const { return testing::ReadFileBytes(DisplayFilesIn(dir.path()).page); }

  ViewModels views;
  MemoryProfile profile;
  CNewsDisplay display{{locks, news, views, profile, dir.path(), "/usr/bin/quorlane"}};
  int channelRow = 0;
};

TEST_F(DisplayTest, UnreadItemLowersTheCountMarksItReadAndShowsTheComposedPage) {
  Store("http://n/1", "<p>text</p>");
  const int row = views.newsList.InsertRow(0, "", list_image::kUnread, true, 2);
  views.newsList.SelectOnly(row);
  views.channelTree.SetText(channelRow, tree_column::kUnread, "3");
  RecordingSink sink;
  EXPECT_EQ(display.ShowNewsItem("http://n/1", &sink), CNewsDisplay::Outcome::kShown);
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "2");  // the slash rule matched
  EXPECT_TRUE(views.channelTree.Bold(channelRow));
  EXPECT_EQ(SelectNewsItem(news, "http://n/1")->readflag, "Y");
  EXPECT_NE(Page().find("<div class=\"news_description\"><p>text</p></div>"), std::string::npos);
  EXPECT_EQ(sink.navigated, DisplayFilesIn(dir.path()).page);
  EXPECT_EQ(sink.address, "http://n/1");
  EXPECT_FALSE(views.newsList.Bold(row));
  EXPECT_EQ(views.newsList.Row(row).image, list_image::kRead);
  EXPECT_EQ(views.newsList.PreviewDepth(row), 0);

  // Shown again, read already: the count stays.
  EXPECT_EQ(display.ShowNewsItem("http://n/1", &sink), CNewsDisplay::Outcome::kShown);
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "2");
}

TEST_F(DisplayTest, LastUnreadEmptiesTheCellAndUnboldsTheChannel) {
  Store("http://n/2", "x");
  views.channelTree.SetText(channelRow, tree_column::kUnread, "1");
  display.ShowNewsItem("http://n/2", nullptr);
  EXPECT_EQ(views.channelTree.Text(channelRow, tree_column::kUnread), "");
  EXPECT_FALSE(views.channelTree.Bold(channelRow));
}

TEST_F(DisplayTest, AWholeDocumentIsShownAsStoredBehindThePolicyWithItsTextOnTheSide) {
  const std::string page = Utf8ToGb("<HTML><BODY><p>新闻</p></BODY></HTML>");
  Store("http://n/3", page);
  display.ShowNewsItem("http://n/3", nullptr);
  EXPECT_EQ(Page(), WithContentSecurityPolicy(page));
  EXPECT_TRUE(Page().starts_with("<meta http-equiv=\"Content-Security-Policy\""));
  EXPECT_EQ(testing::ReadFileBytes(DisplayFilesIn(dir.path()).text), Utf8ToGb("新闻"));
}

TEST_F(DisplayTest, UnknownAddressWritesNothingAndASecondRequestDuringADisplayIsDropped) {
  Store("http://n/4", "first");
  display.ShowNewsItem("http://n/4", nullptr);
  EXPECT_EQ(display.ShowNewsItem("http://none", nullptr), CNewsDisplay::Outcome::kNotStored);
  EXPECT_NE(Page().find("first"), std::string::npos);  // the old page stays

  RecordingSink sink;
  CNewsDisplay::Outcome nested = CNewsDisplay::Outcome::kShown;
  sink.during = [&] {
    std::thread other([&] { nested = display.ShowNewsItem("http://n/4", nullptr); });
    other.join();
  };
  display.ShowNewsItem("http://n/4", &sink);
  EXPECT_EQ(nested, CNewsDisplay::Outcome::kDropped);
  EXPECT_EQ(display.ShowNewsItem("", nullptr), CNewsDisplay::Outcome::kDropped);
}

}  // namespace
}  // namespace quorlane
