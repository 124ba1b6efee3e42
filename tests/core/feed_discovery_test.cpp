// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/feed_discovery.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "support/http_server.h"

namespace quorlane {
namespace {

// Checks how feed links are picked out of an HTML page, and what an address yields when it is
// fetched. The parsing tests go through Found, which runs FindAnnouncedFeeds against one fixed
// page address and flattens each result into a single string, so order, address and title are
// compared together. The last test instead serves a feed and a page from a local HTTP server and
// looks at what FetchChannelOffer returns for them.
const std::string kPage = "http://news.example/site/index.html";

// "url|title" of each feed, UTF-8.
std::vector<std::string> Found(std::string_view page, std::string_view contentType = "") {
  // Titles come back in GB encoding and are converted here, so the expected strings can be written
  // in UTF-8; addresses are compared as they come.
  std::vector<std::string> found;
  for (const AnnouncedFeed& feed : FindAnnouncedFeeds(page, kPage, contentType)) {
    found.push_back(feed.url + "|" + GbToUtf8(feed.title));
  }
  return found;
}

TEST(FeedDiscoveryTest, AnnouncedFeedsAreResolvedAndKeptInDocumentOrder) {
  // Relative addresses resolve against the directory of kPage: atom.xml becomes /site/atom.xml,
  // /rss/top.xml starts at the host, and //other.example/f.xml takes only the scheme. A missing
  // title and an empty one both end as nothing after the bar.
  const std::string page =
      "<html><head><title>站点</title>"
      "<link rel=\"stylesheet\" href=\"/s.css\">"
      "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"要闻\" href=\"/rss/top.xml\">"
      "<LINK REL='Alternate' TYPE='Application/Atom+XML' HREF='atom.xml' TITLE='Atom'/>"
      "<link href=news.xml type=application/rss+xml rel=alternate>"
      "<link rel=\"alternate feed\" type=\" application/rss+xml \" href=\"//other.example/f.xml\">"
      "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"http://cdn.example/all.xml\" title=\"\">"
      "</head><body></body></html>";
  EXPECT_EQ(Found(page, "text/html; charset=utf-8"),
            (std::vector<std::string>{"http://news.example/rss/top.xml|要闻",
                                      "http://news.example/site/atom.xml|Atom",
                                      "http://news.example/site/news.xml|", "http://other.example/f.xml|",
                                      "http://cdn.example/all.xml|"}));
}

TEST(FeedDiscoveryTest, OnlyAnnouncementsOfFeedsCount) {
  struct Case {
    const char* what;
    std::string link;
  };
  // The relation is matched word by word: "alternate feed" passes in the test above, while
  // "alternates" fails here. An unclosed comment swallows the rest of the page, link included.
  const Case cases[] = {
      {"another relation", "<link rel=\"stylesheet\" type=\"application/rss+xml\" href=\"/a.xml\">"},
      {"a relation that only contains the word",
       "<link rel=\"alternates\" type=\"application/rss+xml\" href=\"/a.xml\">"},
      {"another type", "<link rel=\"alternate\" type=\"text/html\" hreflang=\"en\" href=\"/en/\">"},
      {"no type", "<link rel=\"alternate\" href=\"/a.xml\">"},
      {"no address", "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"空\">"},
      {"an empty address", "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"  \">"},
      {"an address that cannot be fetched",
       "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"javascript:void(0)\">"},
      {"inside a comment", "<!-- <link rel=\"alternate\" type=\"application/rss+xml\" href=\"/a.xml\"> -->"},
      {"another element", "<linkset rel=\"alternate\" type=\"application/rss+xml\" href=\"/a.xml\">"},
      {"an unclosed comment", "<!-- <link rel=\"alternate\" type=\"application/rss+xml\" href=\"/a.xml\">"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found("<html><head>" + c.link + "</head></html>"), std::vector<std::string>{}) << c.what;
  }
}

TEST(FeedDiscoveryTest, RepeatedFeedsAreOfferedOnce) {
  const std::string page =
      "<link rel=alternate type=application/rss+xml href=/a.xml title=first>"
      "<link rel=alternate type=application/rss+xml href=http://news.example/a.xml title=again>"
      "<link rel=alternate type=application/rss+xml title=kept title=dropped href=/b.xml>";
  EXPECT_EQ(Found(page),
            (std::vector<std::string>{"http://news.example/a.xml|first", "http://news.example/b.xml|kept"}));
}

TEST(FeedDiscoveryTest, TitlesAndAddressesAreDecodedIntoTheProgramsText) {
  // The reference in href is decoded too, so a=1&amp;b=2 is requested as a=1&b=2. The title mixes
  // named, hexadecimal and decimal references with plain Chinese text.
  const std::string link =
      "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/f?a=1&amp;b=2\" "
      "title=\"&quot;新闻&quot; &#x4E2D;&#25991; &amp; more\">";
  const std::vector<std::string> expected{"http://news.example/f?a=1&b=2|\"新闻\" 中文 & more"};
  // A page in UTF-8, said by its Content-Type or by its meta element, and a page in GB2312.
  EXPECT_EQ(Found(link, "text/html; charset=utf-8"), expected);
  EXPECT_EQ(Found("<meta charset=\"utf-8\">" + link), expected);
  // The bytes of the page differ from the two cases above, but the result has to be identical.
  EXPECT_EQ(Found(Utf8ToGb(link), "text/html; charset=gb2312"), expected);
}

TEST(FeedDiscoveryTest, AnOfferIsAFeedsTitleOrAPagesFeedsOrWhyNothingCame) {
  testing::LocalHttpServer server;
  server.Get("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<rss version=\"2.0\"><channel><title> 环球 </title><link>http://x/</link></channel></rss>",
        "text/xml; charset=utf-8");
  });
  server.Get("/site/", [](const httplib::Request&, httplib::Response& response) {
    // Seen from /site/, ../feed.xml leads to /feed.xml.
    response.set_content(
        "<html><head><link rel=\"alternate\" type=\"application/atom+xml\" href=\"../feed.xml\" "
        "title=\"全部\"></head><body>站点</body></html>",
        "text/html; charset=utf-8");
  });
  server.Start();
  CCancelCredentials prompt;

  // A feed fills title, trimmed of the blanks around it, and leaves feeds empty; the page below
  // does the reverse. A caller can tell the two apart by that.
  const ChannelOffer feed = FetchChannelOffer(server.Url("/feed.xml"), prompt);
  EXPECT_TRUE(feed.fetch.Ok());
  EXPECT_EQ(GbToUtf8(feed.title), "环球");
  EXPECT_TRUE(feed.feeds.empty());

  const ChannelOffer site = FetchChannelOffer(server.Url("/site/"), prompt);
  EXPECT_TRUE(site.fetch.Ok());
  EXPECT_TRUE(site.title.empty());
  ASSERT_EQ(site.feeds.size(), 1u);
  EXPECT_EQ(site.feeds[0].url, server.Url("/feed.xml"));
  EXPECT_EQ(GbToUtf8(site.feeds[0].title), "全部");

  // No handler matches this path, so the server answers 404, and the offer keeps both the kind of
  // failure and the status.
  const ChannelOffer missing = FetchChannelOffer(server.Url("/missing.xml"), prompt);
  EXPECT_EQ(missing.fetch.failure, FetchFailure::kHttpStatus);
  EXPECT_EQ(missing.fetch.status, 404);
  EXPECT_TRUE(missing.title.empty());
  EXPECT_TRUE(missing.feeds.empty());
}

}  // namespace
}  // namespace quorlane
