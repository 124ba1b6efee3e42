// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/result_intake.h"

#include <gtest/gtest.h>

#include "core/reports/channel_tree.h"
#include "core/reports/views.h"

namespace quorlane {
namespace {

// Letter case is ignored in the path as well as in the host. At most one final slash is dropped
// from each address, so "news//" becomes "news/" while "news/" becomes "news", and the two differ.
TEST(ResultIntakeTest, AddressesDifferingInTheFinalSlashOrLetterCaseNameTheSameChannel) {
  struct Case {
    const char* address;
    const char* url;
    bool same;
  };
  const Case cases[] = {
      {"http://a.example/news/", "http://a.example/news", true},
      {"http://a.example/news", "http://a.example/news/", true},
      {"HTTP://A.Example/News.xml", "http://a.example/news.XML", true},
      {"http://a.example/news//", "http://a.example/news/", false},
      {"http://a.example/news", "http://a.example/new", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSameChannelAddress(c.address, c.url), c.same) << c.address << " " << c.url;
}

TEST(ResultIntakeTest, EveryMatchingRowGetsTheImageOfTheResult) {
  ViewLock lock;
  ViewModels views;
  CReportModel& tree = views.channelTree;
  StoredChannelTree stored;
  for (const char* address : {"http://a/feed/", "http://b/", "HTTP://A/FEED", ""}) {
    stored.channels.push_back({address, "c", ""});
  }
  ShowChannelTree(CLockGuard(lock), views, stored);
  // Pairs of a result and the image it must give; 7 stands for a value outside 0 to 3. They run on
  // the same tree, so each must replace the image the one before left.
  const std::pair<int, int> results[] = {{0, 2}, {1, 3}, {2, 1}, {3, 3}, {7, 4}};
  for (const auto& [result, image] : results) {
    // The temporary guard holds the lock until the call returns. Rows 0 and 2 match despite slash
    // and case; the others must keep their image.
    MarkChannelState(CLockGuard(lock), views.channels, "http://a/feed", result);
    EXPECT_EQ(tree.StateImage(0), image);
    EXPECT_EQ(tree.StateImage(2), image);
    EXPECT_EQ(tree.StateImage(1), tree_image::kUnknown);
    EXPECT_EQ(tree.StateImage(3), tree_image::kUnknown);
  }
}

}  // namespace
}  // namespace quorlane
