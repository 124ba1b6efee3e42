// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/refresh_results.h"

#include <gtest/gtest.h>

#include "newsproc/dispatcher.h"

namespace quorlane {
namespace {

// Leaves url, name and time at their defaults, since the description and the failure test below
// are checked without them. A call without a fetch carries a default outcome, which is how the
// last case reaches "nothing was read" instead of an HTTP message.
ChannelResult Result(int kind, int links, int items, FetchOutcome fetch = {}) {
  ChannelResult result;
  result.kind = kind;
  result.linksHarvested = links;
  result.itemsStored = items;
  result.fetch = std::move(fetch);
  return result;
}

// Zero articles alone is no failure: an RDF feed with 0 new has still been read. A page that is
// not a feed fails only when it gave neither links nor articles, so 12 and 2 pass where 0 and 0
// fail.
TEST(RefreshResultsTest, EachOutcomeIsToldAndFailuresAreThoseThatGaveNothing) {
  FetchOutcome notFound;
  notFound.failure = FetchFailure::kHttpStatus;
  notFound.status = 404;
  notFound.statusText = "Not Found";
  struct Case {
    ChannelResult result;
    std::string told;
    bool failed;
  };
  const Case cases[] = {
      {Result(dispatch_result::kRss2, 0, 3), "3 new", false},
      {Result(dispatch_result::kRdf, 0, 0), "0 new", false},
      {Result(-1, 0, 0, notFound), "HTTP 404 Not Found", true},
      {Result(dispatch_result::kOther, 12, 2), "not a feed: 12 links harvested, 2 articles stored", false},
      {Result(dispatch_result::kOther, 0, 0), "not a feed: 0 links harvested, 0 articles stored", true},
      {Result(-1, 0, 0), "nothing was read", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeChannelResult(c.result), c.told);
    EXPECT_EQ(c.result.Failed(), c.failed) << c.told;
  }
}

TEST(RefreshResultsTest, OpenResultsCollectUntilFinishedAndTheLastIsKept) {
  CRefreshResults results;
  EXPECT_FALSE(results.HasOpen());
  // The 213 characters (9 + 200 + 4) must stay one key through the three calls below, or the link
  // and the article would end up in different results.
  const std::string longUrl = "http://h/" + std::string(200, 'x') + ".xml";
  // The article is counted before its document is reported as read, so the later calls must add to
  // the open result and not reset it, or "1 new" would become "0 new".
  results.ItemStored("http://h/a.xml");
  results.DocumentRead("http://h/a.xml", dispatch_result::kRss2);
  results.ChannelFetched("http://h/a.xml", {});
  results.DocumentRead(longUrl, dispatch_result::kOther);
  results.LinkHarvested(longUrl);
  results.ItemStored(longUrl);
  EXPECT_TRUE(results.HasOpen());

  // Finishing stamps the open results with the given time and asks the callback for each name.
  const auto finished = results.FinishOpen(
      "2026-01-02 03:04:05", [](std::string_view url) { return "name of " + std::string(url); });
  EXPECT_FALSE(results.HasOpen());
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].url, "http://h/a.xml");
  EXPECT_EQ(finished[0].name, "name of http://h/a.xml");
  EXPECT_EQ(DescribeChannelResult(finished[0]), "1 new");
  EXPECT_EQ(DescribeChannelResult(finished[1]), "not a feed: 1 links harvested, 1 articles stored");
  EXPECT_EQ(results.Last("http://h/a.xml")->at, "2026-01-02 03:04:05");
  EXPECT_FALSE(results.Last("http://h/b.xml"));
}

}  // namespace
}  // namespace quorlane
