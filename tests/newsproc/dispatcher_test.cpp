// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/dispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pipeline_fakes.h"
#include "support/shared_corpus.h"
#include "support/store_fixture.h"
#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;
using testing::Repeat;

// 2005-03-01 10:00:00 in UTC+8.
constexpr TimeValue kNow = 1109642400;
// Passed as the source of every document here. The tests of a channel's own document pass it as
// the document's URL too, with an empty title.
constexpr std::string_view kChannel = "http://portal.example/news/";

// kHeadline and kLinkText differ on purpose: a page built by ArticlePage holds the first and not
// the second, so passing kLinkText as the title asks for something the page lacks.
const std::string kHeadline = Gb("中国经济今年增长迅速");
const std::string kLinkText = Gb("上海举办国际电影节开幕");
const std::string kArticleLink = "http://portal.example/news/2005-03/01/content_1.htm";

// A page carrying kHeadline, with a date in its visible text when date is given and main text
// of about 640 bytes (or 80 with shortText).
std::string ArticlePage(const std::string& date, bool shortText = false) {
  return "<html><head><title>" + Gb("新闻") + "</title></head><body><h1>" + kHeadline + "</h1><p>" + date +
         "</p><p>" + Repeat(Gb("这是正文的内容。"), shortText ? 5 : 40) + "</p></body></html>";
}

// An anchor the link search takes.
std::string Anchor() { return "<a href=\"" + kArticleLink + "\">" + kLinkText + "</a>"; }

class DispatcherTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    // In a POSIX zone string the offset counts westward, so CST-8 means eight hours ahead of UTC.
    // The expected times below are local times in that zone, and tzset makes the C library take up
    // the new value.
    setenv("TZ", "CST-8", 1);
    tzset();
    StoreFixture::SetUp();
  }
  // Leaves out the content type, so tests that depend on the server's charset call
  // DispatchDocument directly.
  int Dispatch(std::string_view title, std::string_view url, std::string_view time,
               std::string_view document) {
    return dispatcher.DispatchDocument(title, kChannel, url, time, document);
  }
  std::optional<NewsItemRow> Stored(std::string_view url) {
    return testing::StoredItem(news, locks.database, url);
  }

  CMemoryProfile profile;
  // Two recorders keep the origins apart: fullText catches downloads started by the store,
  // harvested those started by the dispatcher's link search.
  testing::RecordingDownloads fullText;
  testing::RecordingDownloads harvested;
  testing::RecordingAnnouncer announcer;
  testing::CaptureDiagnostics diagnostics;
  CNewsItemStore store{{locks, news, profile, fullText.Fn(), announcer, diagnostics}};
  // The clock is frozen at kNow, so the tests about a page's age give the same answer on any day.
  CDocumentDispatcher dispatcher{{store, harvested.Fn(), [] { return kNow; }, diagnostics}};
};

// The description carries an anchor that the link search would take, so an empty job list shows
// that a feed is not searched. The stored content is the anchor without its CDATA wrapping.
TEST_F(DispatcherTest, CapitalLetterRss2IsAFeedAndNotSearchedForLinks) {
  const std::string feed =
      "<?XML VERSION=\"1.0\" ENCODING=\"GB2312\"?><RSS VERSION=\"2.0\"><channel><item><title>" + kHeadline +
      "</title><link>http://portal.example/a.htm</link><description><![CDATA[" + Anchor() +
      "]]></description><pubDate>Tue, 01 Mar 2005 09:00:00 +0800</pubDate>" + "</item></channel></RSS>";
  EXPECT_EQ(Dispatch("", kChannel, "", feed), dispatch_result::kRss2);
  EXPECT_TRUE(harvested.jobs.empty());
  const std::optional<NewsItemRow> row = Stored("http://portal.example/a.htm");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->content, Anchor());
  EXPECT_EQ(row->pubtime, "2005-03-01 09:00:00");
}

TEST(LooksLikeFeedTest, AnRssRootWhateverItsAttributeOrder) {
  // The element name must be exactly rss and its tag must be finished: a longer name that begins
  // with rss fails, and so does a bare opening cut off at the end of the text. A leading comment,
  // a line break after the name or another attribute before version does no harm. The bare RDF
  // root needs no XML declaration.
  const std::pair<const char*, bool> cases[] = {
      {"<rss version=\"2.0\"><channel/></rss>", true},
      {"<!-- c --><rss xmlns:content=\"u\" version=\"2.0\"><channel/></rss>", true},
      {"<RSS\n  version=\"2.0\"><channel/></RSS>", true},
      {"<?xml version=\"1.0\"?><feed/>", true},
      {"<rdf:RDF/>", true},
      {"<rssfeed><rss></rss></rssfeed>", false},
      {"<html><body>rss version=2.0</body></html>", false},
      {"<rss", false},
  };
  for (const auto& [document, feed] : cases) EXPECT_EQ(LooksLikeFeed(document), feed) << document;
}

// The date has no seconds, and the stored time fills them with zeros.
TEST_F(DispatcherTest, Rss2WithoutADeclarationAndVersionAfterAnotherAttributeIsAFeed) {
  const std::string feed =
      "<rss xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" version=\"2.0\"><channel><item>"
      "<title>Markets</title><link>http://portal.example/c.htm</link><description>Prices rose.</description>"
      "<pubDate>Tue, 01 Mar 2005 09:00 +0800</pubDate></item></channel></rss>";
  EXPECT_EQ(Dispatch("", kChannel, "", feed), dispatch_result::kRss2);
  const std::optional<NewsItemRow> row = Stored("http://portal.example/c.htm");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->pubtime, "2005-03-01 09:00:00");
}

TEST_F(DispatcherTest, TheCorpusFeedWithItsVersionLastIsReadAsRss2) {
  const std::filesystem::path root = testing::SharedCorpus(QUORLANE_SOURCE_DIR);
  if (root.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  std::ifstream in(root / "feedparser/tests/wellformed/sanitize/item_content_encoded_script_nested_cdata.xml",
                   std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as an empty string, so this stops the test before the
  // result is blamed on the dispatcher.
  ASSERT_FALSE(document.empty());
  EXPECT_EQ(Dispatch("", kChannel, "", document), dispatch_result::kRss2);
}

// The date here is in ISO form with its own offset of +08:00, which equals the test's zone, so the
// clock time is stored unchanged.
TEST_F(DispatcherTest, RdfFeedGivesZero) {
  const std::string feed = "<?xml version=\"1.0\" encoding=\"GB2312\"?><rdf:RDF><item><title>" + kHeadline +
                           "</title><link>http://portal.example/r.htm</link><description>" + Gb("摘要") +
                           "</description><dc:date>2005-03-01T09:30:00+08:00</dc:date></item></rdf:RDF>";
  EXPECT_EQ(Dispatch("", kChannel, "", feed), dispatch_result::kRdf);
  ASSERT_TRUE(Stored("http://portal.example/r.htm"));
  EXPECT_EQ(Stored("http://portal.example/r.htm")->pubtime, "2005-03-01 09:30:00");
}

TEST_F(DispatcherTest, XmlThatNeitherReaderTakesGivesTwoAndAChannelJobHasItsLinksSearched) {
  // An RSS version that no reader knows.
  const std::string rss30 = "<?xml version=\"1.0\"?><rss version=\"3.0\"><channel><title>" + Gb("频道") +
                            "</title><description>" + Anchor() + "</description></channel></rss>";
  EXPECT_EQ(Dispatch("", kChannel, "", rss30), dispatch_result::kOther);
  ASSERT_EQ(harvested.jobs.size(), 1u);
  EXPECT_EQ(harvested.jobs[0], (testing::StartedJob{kLinkText, std::string(kChannel), kArticleLink, ""}));

  // An article job's document is never searched.
  EXPECT_EQ(Dispatch(kLinkText, "http://portal.example/x.htm", "", rss30), dispatch_result::kOther);
  EXPECT_EQ(harvested.jobs.size(), 1u);
}

// An empty time marks a page found by the link search, which must prove its own age. Counted back
// from kNow, 10:00 on 1 March, 11:00 on 27 February is 47 hours and passes, while 10:00 that day
// is 48 hours and is already too old. One second in the future is refused as well. The return
// value is the same in each case, so just the stored row tells them apart.
TEST_F(DispatcherTest, HarvestedPageIsOfferedOnlyWhenDatedWithinTwoDaysAndHoldingMainText) {
  struct Case {
    const char* name;
    std::string page;
    bool stored;
    std::string pubtime;
  };
  const Case cases[] = {
      {"47 hours old", ArticlePage("2005-02-27 11:00:00"), true, "2005-02-27 11:00:00"},
      {"48 hours old", ArticlePage("2005-02-27 10:00:00"), false, ""},
      {"dated in the future", ArticlePage("2005-03-01 10:00:01"), false, ""},
      {"no date", ArticlePage(Gb("今天")), false, ""},
      {"short main text", ArticlePage("2005-03-01 08:00:00", true), false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh URL for each case keeps a row stored by an earlier one from answering for a later
    // one.
    const std::string url = "http://portal.example/" + std::to_string(++n) + ".htm";
    EXPECT_EQ(Dispatch(kHeadline, url, "", c.page), dispatch_result::kOther);
    const std::optional<NewsItemRow> row = Stored(url);
    ASSERT_EQ(row.has_value(), c.stored);
    EXPECT_EQ(row ? row->pubtime : "", c.pubtime);
  }
  EXPECT_TRUE(harvested.jobs.empty());
}

// The same kind of page is refused above when it comes without a time. Here the feed's time is
// passed in, which stands in for the missing date and lifts the demand for main text.
TEST_F(DispatcherTest, ShortFeedItemsPageIsOfferedWithTheFeedsTimeWithoutDateOrMainText) {
  const std::string page = ArticlePage(Gb("今天"), true);
  Dispatch(kHeadline, "http://portal.example/short.htm", "2005-03-01 09:15:00", page);
  ASSERT_TRUE(Stored("http://portal.example/short.htm"));
  EXPECT_EQ(Stored("http://portal.example/short.htm")->pubtime, "2005-03-01 09:15:00");

  // The store still wants the item's title in the page.
  Dispatch(kLinkText, "http://portal.example/other.htm", "2005-03-01 09:15:00", page);
  EXPECT_FALSE(Stored("http://portal.example/other.htm"));
}

// The page has a recent date and 640 bytes of main text, so as an article it would be stored. It
// is the channel's URL with no title that keeps it out.
TEST_F(DispatcherTest, ChannelPageIsNeverStoredButItsLinksAreSearched) {
  const std::string portal = ArticlePage("2005-03-01 08:00:00") + Anchor();
  EXPECT_EQ(Dispatch("", kChannel, "", portal), dispatch_result::kOther);
  EXPECT_FALSE(Stored(kChannel));
  EXPECT_EQ(harvested.jobs.size(), 1u);
}

// The UTF-8 twin of a page in code page 936 that declares gb2312: declared as UTF-8 by a meta
// element, or by nothing when the server's Content-Type names the charset.
std::string Utf8Twin(const std::string& gbPage, bool meta) {
  // The page must declare gb2312, because replace throws when find has returned npos. The 14 bytes
  // replaced are the whole charset declaration; without meta the element stays but names no
  // charset.
  std::string page = GbToUtf8(gbPage);
  const size_t at = page.find("charset=gb2312");
  page.replace(at, 14, meta ? "charset=utf-8" : "");
  return page;
}

// Sends one article and one portal page in three encodings and expects equal titles, times, bodies
// and links. The titles and link texts compared are in code page 936, so the UTF-8 pages must be
// converted before they are matched and stored.
TEST_F(DispatcherTest, Utf8PagesGiveTheSameItemsAsTheirGb2312Twins) {
  const std::string head =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";
  const std::string article = head + "<title>t</title></head><body><h1>" + kHeadline +
                              "</h1><p>2005-03-01 08:00:00</p><p>" + Repeat(Gb("这是正文的内容。"), 40) +
                              "</p></body></html>";
  const std::string portal = head + "</head><body>" + Anchor() + "</body></html>";
  struct Case {
    const char* name;
    std::string article;
    std::string portal;
    std::string contentType;
  };
  const Case cases[] = {
      {"gb2312", article, portal, "text/html"},
      {"utf-8 by meta", Utf8Twin(article, true), Utf8Twin(portal, true), "text/html"},
      {"utf-8 by header", Utf8Twin(article, false), Utf8Twin(portal, false), "text/html; charset=UTF-8"},
  };
  std::string firstBody;  // of the code page 936 twin
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = "http://portal.example/twin" + std::to_string(++n) + ".htm";
    // A harvested article and a full-text page of a feed item.
    dispatcher.DispatchDocument(kHeadline, kChannel, url, "", c.article, c.contentType);
    dispatcher.DispatchDocument(kHeadline, kChannel, url + "l", "2005-03-01 09:00:00", c.article,
                                c.contentType);
    // The two rows come from the same page: without a passed time the row takes 08:00 from the
    // page's text, with one it takes the 09:00 given.
    for (const auto& [at, time] :
         {std::pair{url, "2005-03-01 08:00:00"}, std::pair{url + "l", "2005-03-01 09:00:00"}}) {
      const std::optional<NewsItemRow> row = Stored(at);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->title, kHeadline);
      EXPECT_EQ(row->pubtime, time);
      // Compares from the body on, because the heads differ in what they declare. The first row
      // read becomes the model for all later ones.
      const std::string body = row->content.substr(row->content.find("<body>"));
      if (firstBody.empty()) firstBody = body;
      EXPECT_EQ(body, firstBody);
      // Covers the first two cases. For the UTF-8 page it shows that the meta element was
      // rewritten to name the encoding the stored bytes are in. The third case has no charset in
      // its page to look for.
      if (c.contentType == "text/html") {
        EXPECT_NE(row->content.find("charset=gb2312"), std::string::npos);
      }
    }
    // Cleared so that the count below covers this round's portal page alone.
    harvested.jobs.clear();
    dispatcher.DispatchDocument("", kChannel, kChannel, "", c.portal, c.contentType);
    ASSERT_EQ(harvested.jobs.size(), 1u);
    EXPECT_EQ(harvested.jobs[0], (testing::StartedJob{kLinkText, std::string(kChannel), kArticleLink, ""}));
  }
}

// The character has no code in code page 936 and is turned into a numeric character reference. The
// title passed in still matches as the beginning of the heading, and the row gets the fuller
// heading from the page.
TEST_F(DispatcherTest, AHeadlineWithACharacterOutsideCodePage936IsFound) {
  const std::string page = "<html><head><meta charset=\"utf-8\"></head><body><h1>" + GbToUtf8(kHeadline) +
                           "\xF0\x9F\x98\x80</h1><p>" + GbToUtf8(Repeat(Gb("这是正文的内容。"), 40)) +
                           "</p></body></html>";
  dispatcher.DispatchDocument(kHeadline, kChannel, "http://portal.example/emoji.htm", "2005-03-01 09:00:00",
                              page);
  const std::optional<NewsItemRow> row = Stored("http://portal.example/emoji.htm");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, kHeadline + "&#x1F600;");
  EXPECT_NE(row->content.find("<meta charset=\"gb2312\">"), std::string::npos);
}

// Also without an XML declaration.
TEST_F(DispatcherTest, AtomFeedsAreReadAfterRdfAndRss) {
  // The link is relative and resolves against the channel's URL, and 01:00 in UTC is stored as
  // 09:00 local time. The title arrives in UTF-8 and is stored in code page 936.
  const std::string feed =
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">"
      "<entry><title>" +
      GbToUtf8(kHeadline) +
      "</title><link href=\"a/1.htm\"/>"
      "<updated>2005-03-01T01:00:00Z</updated><summary>" +
      Anchor() + "</summary></entry></feed>";
  EXPECT_EQ(Dispatch("", kChannel, "", feed), dispatch_result::kAtom);
  EXPECT_TRUE(harvested.jobs.empty());
  const std::optional<NewsItemRow> row = Stored("http://portal.example/news/a/1.htm");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title, kHeadline);
  EXPECT_EQ(row->pubtime, "2005-03-01 09:00:00");
}

// Plain text with no markup falls through to kOther, and the search for links finds nothing to
// start.
TEST_F(DispatcherTest, TransferErrorTextIsNoFeed) {
  EXPECT_EQ(Dispatch("", kChannel, "", "Error in file tranfer."), dispatch_result::kOther);
  EXPECT_TRUE(harvested.jobs.empty());
}

// Documents nobody here wrote: every file of other readers' test suites, as a channel's
// document and as an article page, goes through the whole dispatch without a crash or a hang.
TEST_F(DispatcherTest, EveryCorpusFileIsDispatchedAsAChannelAndAsAnArticle) {
  const std::filesystem::path root = testing::SharedCorpus(QUORLANE_SOURCE_DIR);
  if (root.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  const int files = testing::ForEachCorpusFile(root, [&](const std::filesystem::path& path,
                                                         const std::string& document) {
    const int result = Dispatch("", kChannel, "", document);
    // The range check relies on kRdf being the lowest result and kAtom the highest, so a result
    // added beyond either end has to be allowed here.
    EXPECT_TRUE(result >= dispatch_result::kRdf && result <= dispatch_result::kAtom) << path;
    Dispatch(kHeadline, "http://portal.example/" + path.filename().string(), "2005-03-01 09:00:00", document);
  });
  // A corpus directory without files would otherwise pass without testing anything.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quorlane
