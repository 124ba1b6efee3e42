#include "core/runtime/result_intake.h"

#include <gtest/gtest.h>

#include "core/reports/views.h"

namespace quorlane {
namespace {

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
  ViewModels views;
  ReportModel& tree = views.channelTree;
  for (const char* address : {"http://a/feed/", "http://b/", "HTTP://A/FEED", ""}) {
    const int row = tree.InsertChild(-1, false, "c", tree_image::kChannel, false, 0);
    tree.SetText(row, tree_column::kAddress, address);
    tree.SetStateImage(row, tree_image::kUnknown);
  }
  const std::pair<int, int> results[] = {{0, 2}, {1, 3}, {2, 1}, {3, 3}, {7, 4}};
  for (const auto& [result, image] : results) {
    MarkChannelState(tree, "http://a/feed", result);
    EXPECT_EQ(tree.StateImage(0), image);
    EXPECT_EQ(tree.StateImage(2), image);
    EXPECT_EQ(tree.StateImage(1), tree_image::kUnknown);
    EXPECT_EQ(tree.StateImage(3), tree_image::kUnknown);
  }
}

}  // namespace
}  // namespace quorlane
