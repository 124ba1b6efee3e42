// SPDX-License-Identifier: GPL-3.0-or-later
// The stars of the news list's rows, through the runtime's front door on a store in a temporary
// data folder.
#include "core/runtime/list_stars.h"

#include <gtest/gtest.h>

#include <map>

#include "base/settings.h"
#include "core/runtime/vellora_app.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

// Checks that the star images of the list's rows follow the stars kept in the store. SetUp opens
// the application on a temporary folder, adds one channel with three items and waits until they
// are listed. The test then changes stars with StarItem, calls ShowListStars to carry them over to
// the rows, and compares all rows at once through ShownStars.
class ListStarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<CVelloraApp>(profile, status, CVelloraApp::Options{.folder = {dir.path(), true}});
    ASSERT_TRUE(app->StoreOpen()) << app->StoreError();
    CVelloraApp::Parts& inside = InsideOf(*app);
    ASSERT_TRUE(AddChannel(inside.channels, inside.locks.database, kChannel, "a", "00000000"));
    for (const std::string& url : urls) {
      // The item is dated one minute ago, because a fixed date would sooner or later fall out of
      // the list's time window.
      ASSERT_TRUE(StoreNewsItemRow(inside.news, inside.locks.database,
                                   {"title", url, FormatTimestamp(CurrentTimeValue() - 60), kChannel, "x"}));
    }
    ASSERT_TRUE(app->ReloadChannelTree().Ok());
    app->ShowAllNews();
    // The loader fills the list in the background; without this wait a test could find rows
    // missing.
    inside.loader.Wait();
  }
  // Keyed by address, since the order of items with nearly equal times does not matter here. A
  // missing row still shows up as a difference.
  std::map<std::string, int> ShownStars() {
    std::map<std::string, int> shown;
    const CReportModel& list = app->Views().newsList;
    for (int row = 0; row < list.RowCount(); ++row)
      shown[list.Text(row, list_column::kAddress)] = list.StateImage(row);
    return shown;
  }

  static constexpr const char* kChannel = "http://s/feed";
  const std::vector<std::string> urls = {"http://s/1", "http://s/2", "http://s/3"};
  // Declared before app, so the folder is removed only after the application using it is gone.
  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink status;
  std::unique_ptr<CVelloraApp> app;
};

TEST_F(ListStarsTest, RowsFollowTheStarsOfTheStoreBothWays) {
  const int star = CVelloraApp::kStarredImage;
  ASSERT_TRUE(app->ShowListStars().Ok());
  EXPECT_EQ(ShownStars(), (std::map<std::string, int>{{urls[0], 0}, {urls[1], 0}, {urls[2], 0}}));
  ASSERT_TRUE(app->StarItem(urls[0]).value);
  ASSERT_TRUE(app->StarItem(urls[2]).value);
  ASSERT_TRUE(app->ShowListStars().Ok());
  EXPECT_EQ(ShownStars(), (std::map<std::string, int>{{urls[0], star}, {urls[1], 0}, {urls[2], star}}));
  // Taking one star away must clear that row and leave the star of the third item alone.
  ASSERT_TRUE(app->StarItem(urls[0], false).value);
  ASSERT_TRUE(app->ShowListStars().Ok());
  EXPECT_EQ(ShownStars(), (std::map<std::string, int>{{urls[0], 0}, {urls[1], 0}, {urls[2], star}}));
}

}  // namespace
}  // namespace quorlane
