// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/opml.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "support/shared_corpus.h"

namespace quorlane {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // (name, url)

// Success is required even for an empty or non-OPML document: the reader must return true and
// replace both the seeded title and the seeded row. The pairs compare directly with a literal
// list, so row order and duplicates count. A null title skips only the copy.
Rows Read(std::string_view document, std::string* title = nullptr) {
  std::string groupTitle = "stale";
  std::vector<OpmlChannel> channels = {{"stale", "stale"}};
  EXPECT_TRUE(ReadOpmlChannels(document, groupTitle, channels));
  if (title != nullptr) *title = groupTitle;
  Rows rows;
  for (const OpmlChannel& row : channels) rows.emplace_back(row.name, row.url);
  return rows;
}

// As with Read, finding no title still counts as success, and the seed must then give way to an
// empty string.
std::string Title(std::string_view document) {
  std::string title = "stale";
  EXPECT_TRUE(ReadChannelTitle(document, title));
  return title;
}

TEST(OpmlTest, ExportWritesTheExactBytes) {
  const std::vector<OpmlChannel> rows = {{"\xD0\xC2\xCE\xC5", "http://a/rss"},
                                         {"A & B \"C\" <D>", "http://b/?x=1&y=2"}};
  EXPECT_EQ(WriteOpmlExport(rows),
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<opml>\r\n    <head>\r\n"
            "        <title>Quorlane \xC6\xB5\xB5\xC0\xD7\xE9</title>\r\n    </head>\r\n    <body>\r\n"
            "        <outline type=\"rss\" text=\"\xD0\xC2\xCE\xC5\" title=\"\xD0\xC2\xCE\xC5\" "
            "description=\"\xD0\xC2\xCE\xC5\" xmlUrl=\"http://a/rss\"/>\r\n"
            "        <outline type=\"rss\" text=\"A &amp; B &quot;C&quot; &lt;D&gt;\" "
            "title=\"A &amp; B &quot;C&quot; &lt;D&gt;\" description=\"A &amp; B &quot;C&quot; &lt;D&gt;\" "
            "xmlUrl=\"http://b/?x=1&amp;y=2\"/>\r\n"
            "    </body>\r\n</opml>");
  EXPECT_EQ(WriteOpmlExport({}),
            "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<opml>\r\n    <head>\r\n"
            "        <title>Quorlane \xC6\xB5\xB5\xC0\xD7\xE9</title>\r\n    </head>\r\n    <body>\r\n"
            "    </body>\r\n</opml>");
}

// The round trip works because the export declares gb2312, so the reader keeps the two-byte
// characters as they are, and because the escapes are undone exactly once.
TEST(OpmlTest, ExportReadsBackUnchanged) {
  const std::vector<OpmlChannel> rows = {
      {"\xD0\xC2\xCE\xC5", "http://a/rss"}, {"A & B \"C\"", "http://b/?x=1&y=2"}, {"three", "http://c/"}};
  std::string title;
  EXPECT_EQ(Read(WriteOpmlExport(rows), &title), (Rows{{"\xD0\xC2\xCE\xC5", "http://a/rss"},
                                                       {"A & B \"C\"", "http://b/?x=1&y=2"},
                                                       {"three", "http://c/"}}));
  EXPECT_EQ(title, "Quorlane \xC6\xB5\xB5\xC0\xD7\xE9");
}

// What iconv makes of a document in GB2312: its UTF-8 form; false when it refuses a byte.
bool Gb2312ToUtf8(const std::string& document, std::string& utf8) {
  const iconv_t cd = iconv_open("UTF-8", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;  // NOLINT(performance-no-int-to-ptr)
  std::string in = document;
  utf8.assign(in.size() * 4, '\0');
  char* from = in.data();
  char* to = utf8.data();
  size_t left = in.size(), room = utf8.size();
  const bool whole = iconv(cd, &from, &left, &to, &room) != static_cast<size_t>(-1) && left == 0;
  iconv_close(cd);
  utf8.resize(utf8.size() - room);
  return whole;
}

// Every name leaves in a file that a reader of GB2312 reads whole: the characters of GB2312 as
// their bytes, every other character of code page 936 as a character reference, and the names
// read back unchanged.
TEST(OpmlTest, ExportOfNamesOutsideGb2312IsReadWholeByGb2312Readers) {
  std::string every;   // every double-byte character of code page 936
  std::string gb2312;  // those that iconv reads as GB2312
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const auto code = static_cast<uint16_t>(lead << 8 | trail);
      if (GbCodeToUnicode(code) < 0) continue;
      const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
      every += character;
      std::string utf8;
      if (Gb2312ToUtf8(character, utf8)) gb2312 += character;
    }
  }
  ASSERT_EQ(gb2312.size(), 2u * 7445);  // GB2312's characters
  const std::vector<OpmlChannel> rows = {{gb2312, "http://a/"},
                                         {every + "\x80\xFF", "http://b/"},
                                         {"\xD6\xEC\xE9\x46\xBB\xF9 \xA1\xA4 A&B", "http://c/\x81\x40"}};
  const std::string exported = WriteOpmlExport(rows);
  std::string utf8;
  EXPECT_TRUE(Gb2312ToUtf8(exported, utf8));
  EXPECT_NE(exported.find("text=\"" + gb2312 + "\""), std::string::npos);
  // 朱镕基: 镕 is outside GB2312; the middle dot is in it.
  EXPECT_NE(exported.find("text=\"\xD6\xEC&#38229;\xBB\xF9 \xA1\xA4 A&amp;B\""), std::string::npos);
  EXPECT_NE(exported.find("xmlUrl=\"http://c/&#19970;\""), std::string::npos);
  std::string title;
  std::vector<OpmlChannel> read;
  ReadOpmlChannels(exported, title, read);
  ASSERT_EQ(read.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(read[i].name, rows[i].name) << i;
    EXPECT_EQ(read[i].url, rows[i].url) << i;
  }
}

TEST(OpmlTest, ReadsOutlines) {
  struct Case {
    const char* document;
    Rows rows;
  };
  const Case cases[] = {
      {"<opml><body><outline text=\"T\" xmlUrl=\"u\"/></body></opml>", {{"T", "u"}}},
      {"<opml><body><outline title=\"Ti\" text=\"\" xmlUrl=\"u\"/></body></opml>", {{"Ti", "u"}}},
      // The name other readers show wins over a description, which they keep as the feed's own.
      {"<opml><body><outline title=\"Ti\" text=\"Te\" description=\"D\" xmlUrl=\"u\"/></body></opml>",
       {{"Te", "u"}}},
      {"<opml><body><outline description=\"D\" title=\"Ti\" xmlUrl=\"u\"/></body></opml>", {{"Ti", "u"}}},
      {"<opml><body><outline description=\"D\" text=\"\" title=\"\" xmlUrl=\"u\"/></body></opml>",
       {{"D", "u"}}},
      {"<opml><body><outline type=\"rss\" xmlUrl=\"u\"/></body></opml>", {}},
      {"<opml><body><outline text=\"folder\"><outline text=\"a\" XMLURL=\"u1\"/>"
       "<outline text=\"b\" xmlurl=\"u2\"/></outline></body></opml>",
       {{"a", "u1"}, {"b", "u2"}}},
      {"<opml><body><Outline text=\"no\" xmlUrl=\"u\"/></body></opml>", {}},
      {"<opml><body><outline text=\"a\" text=\"b\" xmlUrl=\"u\" xmlUrl=\"v\"/></body></opml>", {{"b", "v"}}},
      // Start tags never closed: each is read as it comes, the nesting error shows only at the end.
      {"<opml><body><outline text=\"a\" xmlUrl=\"u1\"><outline text=\"b\" xmlUrl=\"u2\"></body></opml>",
       {{"a", "u1"}, {"b", "u2"}}},
      // Apostrophes and '>' inside values hide no later attribute, nor the outline.
      {"<opml><body><outline xmlUrl=\"u1\" title=\"John's musings\" type=\"rss\"/>"
       "<outline text=\"NYT > Arts\" xmlUrl=\"u2\"/>"
       "<outline description=\"the world's news\" text='say \"hi\"' xmlUrl=\"u3\"/></body></opml>",
       {{"John's musings", "u1"}, {"NYT > Arts", "u2"}, {"say \"hi\"", "u3"}}},
      // Character references, as Newsboat writes every CJK name.
      {"<opml><body><outline text=\"&#x65B0;&#x534E; &#8220;x&#8221; &amp;#38;\" xmlUrl=\"u?a=1&#38;b=2\"/>"
       "</body></opml>",
       {{"\xD0\xC2\xBB\xAA \xA1\xB0x\xA1\xB1 &#38;", "u?a=1&b=2"}}},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?><opml><body>"
       "<outline text=\"\xD0\xC2&#x534E;\x81\x40\" xmlUrl=\"u\"/></body></opml>",
       {{"\xD0\xC2\xBB\xAA\x81\x40", "u"}}},
      {"<html><body>no outlines</body></html>", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.document), c.rows) << c.document;
}

TEST(OpmlTest, ChannelsKeepTheFoldersTheyStandIn) {
  using Folders = std::vector<std::pair<std::string, std::vector<std::string>>>;  // (name, folders)
  struct Case {
    const char* document;
    Folders channels;
  };
  const Case cases[] = {
      {"<opml><body><outline text=\"A\"><outline title=\"B\"><outline text=\"c\" xmlUrl=\"u1\"/></outline>"
       "<outline text=\"d\" xmlUrl=\"u2\"/></outline><outline text=\"e\" xmlUrl=\"u3\"/></body></opml>",
       {{"c", {"A", "B"}}, {"d", {"A"}}, {"e", {}}}},
      // A channel that holds others is no folder; an outline with nothing inside is none either.
      {"<opml><body><outline text=\"ch\" xmlUrl=\"u1\"><outline text=\"x\" xmlUrl=\"u2\"/></outline>"
       "<outline text=\"F\"></outline><outline text=\"g\" xmlUrl=\"u3\"/></body></opml>",
       {{"ch", {}}, {"x", {}}, {"g", {}}}},
      {"<opml><body><outline text=\"\"><outline text=\"h\" xmlUrl=\"u\"/></outline></body></opml>",
       {{"h", {""}}}},
      // A folder never closed holds what follows until the document breaks off.
      {"<opml><body><outline text=\"A\"><outline text=\"i\" xmlUrl=\"u1\"/></body></opml>", {{"i", {"A"}}}},
  };
  std::vector<std::string> outermost;
  for (size_t i = 0; i < kOutermostFoldersKept; ++i) outermost.push_back(std::to_string(i));
  for (const Case& c : cases) {
    std::string title;
    std::vector<OpmlChannel> read;
    ReadOpmlChannels(c.document, title, read);
    Folders channels;
    for (const OpmlChannel& channel : read) channels.emplace_back(channel.name, channel.folders);
    EXPECT_EQ(channels, c.channels) << c.document;
  }
  // Below the outermost folders kept, a channel stands in the last of them, and the folders
  // closed around it take nothing more away.
  std::string deep = "<opml><body>";
  for (size_t i = 0; i < kOutermostFoldersKept + 3; ++i)
    deep += "<outline text=\"" + std::to_string(i) + "\">";
  deep += "<outline text=\"deep\" xmlUrl=\"u1\"/>";
  for (size_t i = 0; i < 3; ++i) deep += "</outline>";
  deep += "<outline text=\"up\" xmlUrl=\"u2\"/></outline><outline text=\"higher\" xmlUrl=\"u3\"/>";
  std::string title;
  std::vector<OpmlChannel> read;
  ReadOpmlChannels(deep, title, read);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].folders, outermost);
  EXPECT_EQ(read[1].folders, outermost);
  outermost.pop_back();
  EXPECT_EQ(read[2].folders, outermost);
}

TEST(OpmlTest, GroupTitle) {
  std::string title;
  // With two heads the later title replaces the earlier one, and the upper-case TITLE counts too.
  Read("<opml><head><title>first</title></head><head><x>y</x><TITLE>second</TITLE></head></opml>", &title);
  EXPECT_EQ(title, "second");
  // The variable still holds "second" here, so the empty result shows that a title outside head is
  // ignored.
  Read("<opml><head><x>y</x></head><title>outside</title></opml>", &title);
  EXPECT_EQ(title, "");
  Read("<opml><body><outline text=\"a\" xmlUrl=\"u\"/></body></opml>", &title);
  EXPECT_EQ(title, "");
  // Where the document breaks, the pass ends: a later head is not read.
  Read("<opml><head><x><y>1</y></z><head><title>late</title></head></opml>", &title);
  EXPECT_EQ(title, "");
  // Hexadecimal and decimal references are both converted: 0x9891 becomes C6 B5, and 36947, which
  // is 0x9053, becomes B5 C0.
  Read("<opml><head><title>&#x9891;&#36947;</title></head></opml>", &title);
  EXPECT_EQ(title, "\xC6\xB5\xB5\xC0");
}

TEST(OpmlTest, EncodingOfTheDocument) {
  // UTF-8 without a declaration is converted; a GB2312 file must declare itself.
  const char* utf8 =
      "<opml><head><title>\xE9\xA2\x91</title></head><body>"
      "<outline text=\"\xE4\xB8\xAD\" xmlUrl=\"u\"/></body></opml>";
  std::string title;
  EXPECT_EQ(Read(utf8, &title), (Rows{{"\xD6\xD0", "u"}}));
  EXPECT_EQ(title, "\xC6\xB5");
  EXPECT_EQ(
      Read("<?xml version=\"1.0\" encoding=\"gb2312\"?><opml><body><outline text=\"\xD6\xD0\" xmlUrl=\"u\"/>"
           "</body></opml>"),
      (Rows{{"\xD6\xD0", "u"}}));
  // Undeclared bytes are taken as UTF-8, where D6 must be followed by a continuation byte and D0
  // is none. The outline gives no row rather than a garbled name.
  EXPECT_EQ(Read("<opml><body><outline text=\"\xD6\xD0\" xmlUrl=\"u\"/></body></opml>"), Rows{});
}

TEST(OpmlTest, ChannelTitle) {
  EXPECT_EQ(
      Title("<rss version=\"2.0\"><channel><title>T</title><item><title>i</title></item></channel></rss>"),
      "T");
  EXPECT_EQ(Title("<rdf:RDF><channel rdf:about=\"u\"><title>T</title></channel><item><title>i</title></item>"
                  "</rdf:RDF>"),
            "T");
  EXPECT_EQ(Title("<html><head><title>page</title></head><body>x</body></html>"), "");
  // The first title met inside a channel is taken, even one nested in an image, so the channel's
  // own later title does not replace it.
  EXPECT_EQ(
      Title("<rss><channel><image><title>I</title><url>u</url></image><title>T</title></channel></rss>"),
      "I");
  // The first-title rule holds per channel: a second channel starts afresh and its title wins.
  EXPECT_EQ(Title("<r><channel><title>A</title></channel><channel><title>B</title></channel></r>"), "B");
  // Once the channel has closed, a title beside it no longer counts.
  EXPECT_EQ(Title("<rss><channel><link>l</link></channel><title>T</title></rss>"), "");
  EXPECT_EQ(Title("<rss><channel><title>\xE4\xB8\xAD</title></channel></rss>"), "\xD6\xD0");
  EXPECT_EQ(Title("<rss><channel><title>&#x4E2D;&#8217;</title></channel></rss>"), "\xD6\xD0\xA1\xAF");
  EXPECT_EQ(
      Title("<?xml version=\"1.0\" encoding=\"gbk\"?><rss><channel><title>\xD6\xD0</title></channel></rss>"),
      "\xD6\xD0");
  // A channel whose attribute holds an apostrophe or a '>' keeps its title.
  EXPECT_EQ(
      Title("<rdf:RDF><channel rdf:about=\"http://x/?a>b\" t=\"it's\"><title>T</title></channel></rdf:RDF>"),
      "T");
  // Where the document breaks, the pass ends: a later channel is not read.
  EXPECT_EQ(Title("<rss><channel><x><y>1</y></z><channel><title>late</title></channel></rss>"), "");
}

// Channel lists exported by other readers lose no channel and give the names those readers show:
// names with apostrophes and '>' included.
TEST(OpmlCorpusTest, ExportedListsGiveEveryChannel) {
  const std::filesystem::path root = testing::SharedCorpus(QUORLANE_SOURCE_DIR);
  if (root.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  struct Case {
    const char* file;
    size_t channels;
    std::pair<std::string, std::string> channel;  // one of them, (name, url)
  };
  const Case cases[] = {
      {"rssguard/feeds-en_US.opml",
       22,
       {"NYT > Arts", "https://rss.nytimes.com/services/xml/rss/nyt/Arts.xml"}},
      {"rssguard/feeds-en_US.opml", 22, {"WIRED", "https://www.wired.com/feed/rss"}},
      {"rssguard/feeds-en_US.opml",
       22,
       {"Politics | The Guardian", "https://www.theguardian.com/politics/rss"}},
      {"liferea/feedlist_en.opml", 16, {"Ars Technica", "https://feeds.arstechnica.com/arstechnica/index"}},
      {"liferea/feedlist_en.opml", 16, {"Unread", "vfolder"}},
      {"newsboat/test/data/example.opml", 7, {"John's musings", "https://blogs.example.com/~john/posts.rss"}},
  };
  for (const Case& c : cases) {
    std::ifstream in(root / c.file, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Rows rows = Read(document);
    EXPECT_EQ(rows.size(), c.channels) << c.file;
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.channel), rows.end())
        << c.file << ": " << c.channel.first;
  }
}

}  // namespace
}  // namespace quorlane
