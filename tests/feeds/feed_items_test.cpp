// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/feed_items.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "feeds/atom_items.h"
#include "feeds/opml.h"
#include "support/shared_corpus.h"

namespace quorlane {
namespace {

struct StoredItem {
  std::string title;
  std::string source;
  std::string link;
  std::string publicationTime;
  std::string description;
  bool operator==(const StoredItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StoredItem& item) {
  return out << "{" << item.title << "|" << item.source << "|" << item.link << "|" << item.publicationTime
             << "|" << item.description << "}";
}

class RecordingSink final : public FeedItemSink {
 public:
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override {
    items.push_back({std::string(title), std::string(source), std::string(link), std::string(publicationTime),
                     std::string(description)});
  }
  std::vector<StoredItem> items;
};

class FeedItemsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  // 2026-12-18 12:00:00 at UTC+8.
  static constexpr TimeValue kNow = 1797566400;
  static constexpr char kNowText[] = "2026-12-18 12:00:00";

  bool Rss(std::string_view document) { return ReadRss2Items("src", document, sink_, Now(), silent_); }
  bool Rdf(std::string_view document) { return ReadRdfItems("src", document, sink_, Now(), silent_); }
  static FeedClock Now() {
    return [] { return kNow; };
  }
  // Reads an RSS 2.0 document that must give exactly one item, and returns it.
  StoredItem OnlyItem(std::string_view document) {
    sink_.items.clear();
    EXPECT_TRUE(Rss(document));
    EXPECT_EQ(sink_.items.size(), 1u) << document;
    return sink_.items.empty() ? StoredItem{} : sink_.items.front();
  }
  static std::string Rss2(std::string_view items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>c</title>" + std::string(items) +
           "</channel></rss>";
  }

  RecordingSink sink_;
  CSilentDiagnostics silent_;
};

TEST_F(FeedItemsTest, RecognisesRss20AndRss091To094) {
  struct Case {
    const char* document;
    bool rss;
    bool rdf;
  };
  const Case cases[] = {
      {"<rss version=\"2.0\"><channel/></rss>", true, false},
      {"<RSS VERSION=\"2.0\"><channel/></RSS>", true, false},
      {"<rss version=\"0.91\"><channel/></rss>", true, false},
      {"<rss version=\"0.92\"><channel/></rss>", true, false},
      {"<rss version=\"0.93\"><channel/></rss>", true, false},
      {"<rss version=\"0.94\"><channel/></rss>", true, false},
      {"<rss version=\"0.9\"><channel/></rss>", false, false},
      {"<rss version=\"1.0\"><channel/></rss>", false, false},
      {"<rss version=\"3.0\"><channel/></rss>", false, false},
      {"<rss><channel/></rss>", false, false},
      {"<rss x=\"1\" version='2.0'><channel/></rss>", true, false},
      // An apostrophe or a '>' in an earlier value hides no later attribute.
      {"<rss x=\"it's > that\" version=\"2.0\"><channel/></rss>", true, false},
      {"<rss x=\"it's\" version=\"1.0\"><channel/></rss>", false, false},
      // Rejected at once: a later "rss" tag with another version wins over an earlier 2.0.
      {"<r><rss version=\"2.0\"/><rss version=\"1\"/></r>", false, false},
      {"<r><rss version=\"1\"/><rss version=\"2.0\"/></r>", false, false},
      {"<r><rss/><rss version=\"2.0\"/></r>", true, false},
      {"<rdf:RDF><channel/></rdf:RDF>", false, true},
      {"<RDF:rdf/>", false, true},
      {"<html><body>no feed</body></html>", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rss(c.document), c.rss) << c.document;
    EXPECT_EQ(Rdf(c.document), c.rdf) << c.document;
  }
  EXPECT_TRUE(sink_.items.empty());
}

TEST_F(FeedItemsTest, ReadsRss2Items) {
  const std::string document = Rss2(
      "<item><title>one</title><link>http://a/1</link><pubDate>Tue, 01 Mar 2005 10:20:30 GMT</pubDate>"
      "<description>&lt;p&gt;d &amp;amp;</description></item>"
      "<item><TITLE>first</TITLE><title>second</title><Link>l2</Link>"
      "<description><![CDATA[<b>x</b>]]></description><guid>g</guid></item>"
      "<item>text only</item><item/><ITEM><title>no</title></ITEM>"
      "<items><item><title>inner</title><dc:date>2005-03-01</dc:date></item></items>");
  EXPECT_TRUE(Rss(document));
  const std::vector<StoredItem> expected = {
      {"one", "src", "http://a/1", "2005-03-01 18:20:30", "<p>d &amp;"},
      {"second", "src", "l2", kNowText, "<b>x</b>"},
      {"inner", "src", "", kNowText, ""},
  };
  EXPECT_EQ(sink_.items, expected);
}

// RSS 0.91 to 0.94 are read as 2.0 is: their items, dates and descriptions; RSS 0.90 is RDF.
TEST_F(FeedItemsTest, ReadsTheItemsOfRss09x) {
  const std::string item =
      "<item><title>t</title><link>http://a/1</link><description>&lt;b&gt;d&lt;/b&gt;</description>"
      "<pubDate>Tue, 01 Mar 2005 10:20:30 GMT</pubDate></item>";
  for (const char* version : {"0.91", "0.92", "0.93", "0.94"}) {
    const StoredItem read = OnlyItem(std::string("<?xml version=\"1.0\"?><rss version=\"") + version +
                                     "\"><channel><title>c</title>" + item + "</channel></rss>");
    EXPECT_EQ(read, (StoredItem{"t", "src", "http://a/1", "2005-03-01 18:20:30", "<b>d</b>"})) << version;
  }
  sink_.items.clear();
  EXPECT_TRUE(
      Rdf("<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
          "xmlns=\"http://my.netscape.com/rdf/simple/0.9/\"><channel><title>c</title></channel>"
          "<item><title>t</title><link>http://a/1</link></item></rdf:RDF>"));
  EXPECT_EQ(sink_.items, (std::vector<StoredItem>{{"t", "src", "http://a/1", kNowText, ""}}));
}

// A relative link is resolved against the xml:base of its own and its enclosing elements, then
// the feed's address; the base of an element that has ended counts no more.
TEST_F(FeedItemsTest, RelativeLinksAreResolvedAgainstTheBaseAndTheAddress) {
  constexpr std::string_view kAddress = "http://feeds.test/news/rss.xml";
  struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> links;
  };
  const Case cases[] = {
      {"the feed's address",
       Rss2("<item><title>a</title><link>/top/1.html</link></item>"
            "<item><title>b</title><link>\n  2.html\n</link></item>"
            "<item><title>c</title><link>../up/3.html?x=1&amp;y=2</link></item>"
            "<item><title>d</title><link>//cdn.test/4.html</link></item>"),
       {"http://feeds.test/top/1.html", "http://feeds.test/news/2.html",
        "http://feeds.test/up/3.html?x=1&y=2", "http://cdn.test/4.html"}},
      {"absolute and empty links stay as written",
       Rss2("<item><title>a</title><link>HTTP://Other.test/a b.html</link></item>"
            "<item><title>b</title><link></link></item><item><title>c</title></item>"),
       {"HTTP://Other.test/a b.html", "", ""}},
      {"xml:base of the root, the channel, the item and the link",
       "<rss version=\"2.0\" xml:base=\"http://base.test/root/\"><channel xml:base=\"channel/\">"
       "<item><title>a</title><link>1.html</link></item>"
       "<item xml:base=\"/item/\"><title>b</title><link>2.html</link></item>"
       "<item><title>c</title><link xml:base=\"http://link.test/x/\">3.html</link></item>"
       "</channel></rss>",
       {"http://base.test/root/channel/1.html", "http://base.test/item/2.html", "http://link.test/x/3.html"}},
      {"a base ends with its element",
       "<rss version=\"2.0\"><channel><image xml:base=\"http://image.test/\"><url>i.png</url></image>"
       "<item xml:base=\"http://item.test/\"><title>a</title><link>1.html</link></item>"
       "<item><title>b</title><link>2.html</link></item></channel></rss>",
       {"http://item.test/1.html", "http://feeds.test/news/2.html"}},
  };
  for (const Case& c : cases) {
    sink_.items.clear();
    EXPECT_TRUE(ReadRss2Items(kAddress, c.document, sink_, Now(), silent_)) << c.name;
    std::vector<std::string> links;
    for (const StoredItem& item : sink_.items) links.push_back(item.link);
    EXPECT_EQ(links, c.links) << c.name;
  }
  // RDF items stand beside the channel, outside its base.
  sink_.items.clear();
  EXPECT_TRUE(ReadRdfItems(kAddress,
                           "<rdf:RDF><channel xml:base=\"http://channel.test/\"><title>c</title></channel>"
                           "<item><title>a</title><link>1.html</link></item></rdf:RDF>",
                           sink_, Now(), silent_));
  ASSERT_EQ(sink_.items.size(), 1u);
  EXPECT_EQ(sink_.items[0].link, "http://feeds.test/news/1.html");
  // One relative link in the feeds of two channels names two pages.
  const std::string feed = Rss2("<item><title>a</title><link>item/1.html</link></item>");
  sink_.items.clear();
  EXPECT_TRUE(ReadRss2Items("http://one.test/rss.xml", feed, sink_, Now(), silent_));
  EXPECT_TRUE(ReadRss2Items("http://two.test/feeds/rss.xml", feed, sink_, Now(), silent_));
  ASSERT_EQ(sink_.items.size(), 2u);
  EXPECT_EQ(sink_.items[0].link, "http://one.test/item/1.html");
  EXPECT_EQ(sink_.items[1].link, "http://two.test/feeds/item/1.html");
}

TEST_F(FeedItemsTest, ReadsRdfItemsBesideTheChannel) {
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><rdf:RDF><channel rdf:about=\"u\"><title>c</title>"
      "<items><rdf:Seq><rdf:li resource=\"a\"/></rdf:Seq></items></channel>"
      "<item rdf:about=\"a\"><title>\xD6\xD0</title><link>a</link><dc:date>2005-03-01T10:20Z</dc:date>"
      "<pubDate>ignored</pubDate></item>"
      "<item rdf:about=\"b\"><title>t</title><dc:date>2005-03-01 10:20:30</dc:date></item></rdf:RDF>";
  EXPECT_TRUE(Rdf(document));
  const std::vector<StoredItem> expected = {
      {"\xD6\xD0", "src", "a", "2005-03-01 18:20:00", ""},
      {"t", "src", "", "2005-03-01 10:20:30", ""},
  };
  EXPECT_EQ(sink_.items, expected);
}

// A code page 936 feed under any of its names: every text is taken as it is.
TEST_F(FeedItemsTest, ReadsFeedsDeclaredInCodePage936) {
  for (const char* name : {"gb2312", "GBK", "cp936", "x-gbk", "gb18030", "EUC-CN"}) {
    const StoredItem item =
        OnlyItem(std::string("<?xml version=\"1.0\" encoding=\"") + name +
                 "\"?><rss version=\"2.0\"><channel><item><title>\xD0\xC2\xCE\xC5\x81\x40</title>"
                 "<description>\xD6\xD0\xB9\xFA</description></item></channel></rss>");
    EXPECT_EQ(item.title, "\xD0\xC2\xCE\xC5\x81\x40") << name;
    EXPECT_EQ(item.description, "\xD6\xD0\xB9\xFA") << name;
  }
  // GB18030's four-byte sequences of the basic plane are outside the table and are cut;
  // references are written in it, and one to a character it lacks stays a reference.
  EXPECT_EQ(OnlyItem("<?xml version=\"1.0\" encoding=\"gb18030\"?><rss version=\"2.0\"><item>"
                     "<title>a\x81\x30\x81\x30"
                     "b\xD6\xD0&#x534E;&#x1F600;</title></item></rss>")
                .title,
            "ab\xD6\xD0\xBB\xAA&#128512;");
}

// Items are read while the document is scanned: a declaration that comes after them still
// decides the encoding of every item, and an rss element of another version after them still
// rejects the document.
TEST_F(FeedItemsTest, WhatComesAfterTheItemsDecidesAsBefore) {
  const std::string gbItem = "<item><title>\xD6\xD0&#x534E;</title></item>";
  const std::string utf8Item = "<item><title>\xE4\xB8\xAD&#x534E;</title></item>";
  const std::string gbDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";
  const std::string utf8Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  EXPECT_EQ(OnlyItem("<rss version=\"2.0\"><channel>" + gbItem + gbDeclaration + "</channel></rss>").title,
            "\xD6\xD0\xBB\xAA");
  EXPECT_EQ(OnlyItem(gbDeclaration + "<rss version=\"2.0\"><channel>" + utf8Item + utf8Declaration +
                     "</channel></rss>")
                .title,
            "\xD6\xD0\xBB\xAA");
  sink_.items.clear();
  EXPECT_TRUE(Rss(gbDeclaration + "<rss version=\"2.0\"><channel>" + gbItem + utf8Declaration + utf8Item +
                  gbDeclaration + "</channel></rss>"));
  ASSERT_EQ(sink_.items.size(), 2u);
  EXPECT_EQ(sink_.items[0].title, "\xD6\xD0\xBB\xAA");
  EXPECT_EQ(sink_.items[1].title, "\xE4\xB8\xAD\xBB\xAA");  // the UTF-8 bytes taken as code page 936
  sink_.items.clear();
  EXPECT_FALSE(
      Rss("<r><rss version=\"2.0\"><channel>" + utf8Item + "</channel></rss><rss version=\"1\"/></r>"));
  EXPECT_TRUE(sink_.items.empty());
}

TEST_F(FeedItemsTest, CharacterReferencesAndLinksWithWhiteSpace) {
  EXPECT_EQ(OnlyItem(Rss2("<item><title>&#8220;&#x65B0;&#x534E;&#8221; &amp;#38;</title></item>")).title,
            "\xA1\xB0\xD0\xC2\xBB\xAA\xA1\xB1 &#38;");
  // A link on a line of its own loses the white space around it.
  EXPECT_EQ(OnlyItem(Rss2("<item><title>t</title><link>\n    http://a/x y.html\n  </link></item>")).link,
            "http://a/x y.html");
}

// Without a date, or with one that neither parser reads, the description and then the clock give
// the time.
TEST_F(FeedItemsTest, PublicationTimeFromTheDateOrTheDescription) {
  const std::string pad(200, '.');
  struct Case {
    std::string date;  // empty: no date element
    std::string description;
    const char* publicationTime;
  };
  const Case cases[] = {
      {"", "no date at all" + pad, kNowText},
      {"", "Posted 2005-03-01 10:20:30 by x" + pad, "2005-03-01 10:20:30"},
      {"", "Posted 2030-03-01 10:20:30 by x" + pad, kNowText},
      {"", "Posted 2026-12-18 12:00:00 by x" + pad, ""},
      {"Tue, 01 Mar 2005 10:20 GMT", "d", "2005-03-01 18:20:00"},
      {"someday", "d", kNowText},
      {"\xD7\xF2\xCC\xEC", "d", kNowText},
      {"someday", "Posted 2005-03-01 10:20:30 by x" + pad, "2005-03-01 10:20:30"},
  };
  for (const Case& c : cases) {
    const std::string date = c.date.empty() ? "" : "<pubDate>" + c.date + "</pubDate>";
    const StoredItem item = OnlyItem(
        Rss2("<item><title>t</title>" + date + "<description>" + c.description + "</description></item>"));
    EXPECT_EQ(item.publicationTime, c.publicationTime) << c.date << c.description;
  }
}

// Tells where the batches of a reader open and end among its lines.
class BatchRecordingSink final : public DiagnosticsSink {
 public:
  void Write(std::string_view line) override { events.emplace_back(line); }
  std::vector<std::string> events;

 private:
  void OpenBatch() override { events.emplace_back("open"); }
  void EndBatch() override { events.emplace_back("end"); }
};

TEST_F(FeedItemsTest, TheDateLinesOfADocumentFormOneBatch) {
  const std::string document = Rss2(
      "<item><title>a</title><pubDate>Tue, 01 Mar 2005 10:20:30 GMT</pubDate></item>"
      "<item><title>b</title><pubDate>Wed, 02 Mar 2005 10:20:30 GMT</pubDate></item>");
  const std::string iso = "Invalid ISO8601 date format! Ignoring <dc:date> information!\n";
  BatchRecordingSink diagnostics;
  EXPECT_TRUE(ReadRss2Items("src", document, sink_, Now(), diagnostics));
  EXPECT_EQ(diagnostics.events, (std::vector<std::string>{"open", iso, iso, "end"}));
}

TEST_F(FeedItemsTest, ConvertsUtf8Texts) {
  // No declaration: UTF-8. The euro sign is one byte; U+1F600 has no code and stays a reference.
  EXPECT_TRUE(
      Rss("<rss version=\"2.0\"><item><title>\xE4\xB8\xAD\xE2\x82\xAC\xF0\x9F\x98\x80!</title>"
          "<description>a\xFF"
          "b</description></item></rss>"));
  ASSERT_EQ(sink_.items.size(), 1u);
  EXPECT_EQ(sink_.items[0].title, "\xD6\xD0\x80&#128512;!");
  EXPECT_EQ(sink_.items[0].description, "a");
  // A GB2312 feed without a declaration is read as UTF-8: each text is cut at its first Chinese byte.
  sink_.items.clear();
  EXPECT_TRUE(
      Rss("<rss version=\"2.0\"><item><title>ab\xD6\xD0"
          "cd</title></item></rss>"));
  ASSERT_EQ(sink_.items.size(), 1u);
  EXPECT_EQ(sink_.items[0].title, "ab");
}

// U+1F600 and U+20000, which code page 936 lacks, written as themselves and as references.
TEST_F(FeedItemsTest, CharactersOutsideCodePage936StayAsReferencesInEveryKindOfFeed) {
  const std::string kept = "&#128512;&#131072;";
  const std::string utf8 = "\xF0\x9F\x98\x80&#x20000;";
  const std::string link = "http://h.test/" + utf8;
  struct Case {
    const char* kind;
    std::string document;
  };
  const Case cases[] = {
      {"RSS", Rss2("<item><title>t" + utf8 + "</title><link>" + link + "</link><description>d" + utf8 +
                   "</description></item>")},
      {"RDF", "<rdf:RDF><item><title>t" + utf8 + "</title><link>" + link + "</link><description>d" + utf8 +
                  "</description></item></rdf:RDF>"},
      {"Atom",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><entry>"
       "<title>t" +
           utf8 + "</title><link href=\"" + link + "\"/><summary>d" + utf8 + "</summary></entry></feed>"},
  };
  for (const Case& c : cases) {
    sink_.items.clear();
    const std::string_view kind = c.kind;
    const bool read = kind == "RSS" ? Rss(c.document)
                      : kind == "RDF"
                          ? Rdf(c.document)
                          : ReadAtomItems("src", "http://h.test/atom.xml", c.document, sink_, Now(), silent_);
    EXPECT_TRUE(read) << c.kind;
    ASSERT_EQ(sink_.items.size(), 1u) << c.kind;
    EXPECT_EQ(sink_.items[0].title, "t" + kept) << c.kind;
    EXPECT_EQ(sink_.items[0].link, "http://h.test/" + kept) << c.kind;
    EXPECT_EQ(sink_.items[0].description, "d" + kept) << c.kind;
  }
}

TEST_F(FeedItemsTest, StructureBreaksEndThePass) {
  // The end tag of media:group ends the item before its link; the next item is read as usual.
  EXPECT_TRUE(
      Rss(Rss2("<item><title>m</title><media:group><media:content url=\"u\"/></media:group>"
               "<link>lost</link></item><item><title>n</title></item>")));
  // Unclosed HTML breaks the document: what came before stays handed on, the rest is lost.
  EXPECT_TRUE(
      Rss(Rss2("<item><title>a</title></item><item><title>b<br></title><link>x</link></item>"
               "<item><title>c</title></item>")));
  // An item cut off by the end of the document is not handed on.
  EXPECT_TRUE(Rss("<rss version=\"2.0\"><item><title>open</title>"));
  std::vector<std::string> titles;
  for (const StoredItem& item : sink_.items) titles.push_back(item.title + "|" + item.link);
  EXPECT_EQ(titles, (std::vector<std::string>{"m|", "n|", "a|"}));
}

TEST_F(FeedItemsTest, ItemsAcrossManyWindows) {
  std::string items;
  for (int i = 0; i < 500; ++i) {
    items += "<item><title>t" + std::to_string(i) + "</title><description><![CDATA[" +
             std::string(i % 97, ']') + "]]></description></item>";
  }
  EXPECT_TRUE(Rss(Rss2(items)));
  ASSERT_EQ(sink_.items.size(), 500u);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(sink_.items[i].title, "t" + std::to_string(i));
    EXPECT_EQ(sink_.items[i].description, std::string(i % 97, ']'));
  }
}

// Other readers' RSS 0.91 and 0.92 samples give their items, a relative link resolved against the
// feed's xml:base.
TEST(FeedCorpusTest, Rss091And092SamplesGiveTheirItems) {
  const std::filesystem::path root = testing::SharedCorpus(QUORLANE_SOURCE_DIR);
  if (root.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  struct Case {
    const char* file;
    std::vector<std::string> links;
  };
  const Case cases[] = {
      {"newsboat/test/data/rss091_1.xml", {"http://example.com/1_less_than_2.html"}},
      {"newsboat/test/data/rss092_1.xml",
       {"http://example.com/1_less_than_2.html", "http://example.com/a_second_item.html",
        "http://example.com/a_third_item.html"}},
  };
  CSilentDiagnostics silent;
  for (const Case& c : cases) {
    std::ifstream in(root / c.file, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RecordingSink sink;
    EXPECT_TRUE(ReadRss2Items("http://feeds.test/rss.xml", document, sink, CurrentTimeValue, silent))
        << c.file;
    std::vector<std::string> links;
    for (const StoredItem& item : sink.items) links.push_back(item.link);
    EXPECT_EQ(links, c.links) << c.file;
    ASSERT_FALSE(sink.items.empty()) << c.file;
    EXPECT_EQ(sink.items[0].title, "1 < 2") << c.file;
    EXPECT_TRUE(sink.items[0].description.starts_with("1 < 2, 3 < 4.\nIn HTML, <b> starts")) << c.file;
  }
}

// Documents from other feed readers' test suites: every reader reads every one of them
// without a crash, a hang or a leak.
TEST(FeedCorpusTest, EveryReaderReadsEveryCorpusFile) {
  const std::filesystem::path root = testing::SharedCorpus(QUORLANE_SOURCE_DIR);
  if (root.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  RecordingSink sink;
  CSilentDiagnostics silent;
  const int files =
      testing::ForEachCorpusFile(root, [&](const std::filesystem::path&, const std::string& document) {
        ReadRdfItems("s", document, sink, CurrentTimeValue, silent);
        ReadRss2Items("s", document, sink, CurrentTimeValue, silent);
        std::string title;
        std::vector<OpmlChannel> channels;
        ReadOpmlChannels(document, title, channels);
        ReadChannelTitle(document, title);
      });
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quorlane
