// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/atom_items.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "feeds/opml.h"

namespace quorlane {
namespace {

// Reads Atom documents given as strings and compares the entries handed on with the expected ones.
// A test builds a document, usually with Feed, and AtomItemsTest::Read passes it to ReadAtomItems
// with a fixed clock and an EntrySink, which gathers one Entry for each item stored. Titles and
// descriptions come out in the GB encoding and times as local text, so the expected values depend
// on the time zone that the fixture sets. The last test checks ReadChannelTitle on its own.
struct Entry {
  std::string title;
  std::string link;
  std::string publicationTime;
  std::string description;
  bool operator==(const Entry&) const = default;
};

// Lets GoogleTest print an entry readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.title << "|" << entry.link << "|" << entry.publicationTime << "|"
             << entry.description << "}";
}

class EntrySink final : public FeedItemSink {
 public:
  // The arguments are views, so they are copied into strings that can still be compared after the
  // read has ended. Every item must also carry the source name that Read passed in.
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override {
    EXPECT_EQ(source, "src");
    entries.push_back(
        {std::string(title), std::string(link), std::string(publicationTime), std::string(description)});
  }
  std::vector<Entry> entries;
};

// The address the document is said to come from; relative links resolve against it where no
// xml:base applies.
constexpr std::string_view kAddress = "http://host.test/feeds/atom.xml";
constexpr TimeValue kNow = 1797566400;  // 2026-12-18 12:00:00 at UTC+8
// The same moment as kNow in local text, expected for entries that hold no date.
constexpr char kNowText[] = "2026-12-18 12:00:00";

// The attributes are placed directly after the namespace, so a non-empty value has to begin with a
// space. The feed's own title T stands ahead of the entries and must not be mistaken for one of
// theirs.
std::string Feed(std::string_view inside, std::string_view rootAttributes = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"" +
         std::string(rootAttributes) + "><title>T</title>" + std::string(inside) + "</feed>";
}

class AtomItemsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // POSIX counts the offset westwards, so CST-8 means eight hours ahead of UTC. A time of
    // 10:20:30Z is then expected as 18:20:30, while 10:20:30+08:00 stays 10:20:30. The setting
    // holds for the whole process and is not put back.
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  // The second argument is the return value expected of ReadAtomItems. It is checked here, so
  // callers that expect a refusal can ignore the entries.
  std::vector<Entry> Read(const std::string& document, bool recognised = true) {
    EntrySink sink;
    CSilentDiagnostics silent;
    EXPECT_EQ(ReadAtomItems(
                  "src", kAddress, document, sink, [] { return kNow; }, silent),
              recognised);
    return sink.entries;
  }
};

TEST_F(AtomItemsTest, EntriesAreReadWithTheirTitleLinkDateAndDescription) {
  struct Case {
    const char* what;
    std::string entry;
    Entry expected;
  };
  // The first case sets rivals side by side: the alternate link wins over self, published over
  // updated although it comes later, and the summary over the content. Without a summary the
  // content is the description. An XHTML title is reduced to its text, but XHTML content keeps its
  // markup, including the outer div. Without a date element, a date found in the summary is taken
  // as it is written, with no shift of zone, and the summary itself stays unchanged.
  const Case cases[] = {
      {"text title, alternate link, published before updated",
       "<entry><title>Plain</title><link rel=\"self\" href=\"http://x.test/self\"/>"
       "<link rel=\"alternate\" type=\"text/html\" href=\"http://x.test/a.html\"/>"
       "<updated>2005-03-02T00:00:00Z</updated><published>2005-03-01T10:20:30Z</published>"
       "<summary>S</summary><content>C</content></entry>",
       {"Plain", "http://x.test/a.html", "2005-03-01 18:20:30", "S"}},
      {"html title decoded one level",
       "<entry><title type=\"html\">&lt;b&gt;Bold&lt;/b&gt; news</title><link href=\"http://x.test/b.html\"/>"
       "<updated>2005-03-01T10:20:30+08:00</updated><content "
       "type=\"html\">&lt;p&gt;C&lt;/p&gt;</content></entry>",
       {"<b>Bold</b> news", "http://x.test/b.html", "2005-03-01 10:20:30", "<p>C</p>"}},
      {"xhtml title and content",
       "<entry><author><name>A</name></author><title type=\"xhtml\"><div "
       "xmlns=\"http://www.w3.org/1999/xhtml\">"
       "X <b>Y</b></div></title><link href=\"http://x.test/c.html\"/><updated>2005-03-01T10:20:30Z</updated>"
       "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Para</p><br/></div></content>"
       "</entry>",
       {"X Y", "http://x.test/c.html", "2005-03-01 18:20:30",
        "<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Para</p><br/></div>"}},
      {"relative link against the document address",
       "<entry><title>R</title><link href=\"/a/2.html\"/></entry>",
       {"R", "http://host.test/a/2.html", kNowText, ""}},
      {"no link", "<entry><title>N</title><summary>S</summary></entry>", {"N", "", kNowText, "S"}},
      {"a date in the summary",
       "<entry><title>D</title><summary>" + std::string(130, ' ') + "2005-03-01 10:20:30 x" +
           std::string(130, ' ') + "</summary></entry>",
       {"D", "", "2005-03-01 10:20:30",
        std::string(130, ' ') + "2005-03-01 10:20:30 x" + std::string(130, ' ')}},
      {"UTF-8 text",
       "<entry><title>中文</title><summary>新闻</summary></entry>",
       {Utf8ToGb("中文"), "", kNowText, Utf8ToGb("新闻")}},
  };
  for (const Case& c : cases) {
    const auto entries = Read(Feed(c.entry));
    // Stops the test unless there is exactly one entry, since the next line indexes the first.
    ASSERT_EQ(entries.size(), 1u) << c.what;
    EXPECT_EQ(entries[0], c.expected) << c.what;
  }
}

// Character references are written in the document's own encoding; a GBK feed is read with the
// code page 936 table.
TEST_F(AtomItemsTest, CharacterReferencesFollowTheDocumentsEncoding) {
  const std::string entry = "<entry><title>&#x65B0;&#x534E; &#8220;x&#8221;</title></entry>";
  const auto utf8 = Read(Feed(entry));
  ASSERT_EQ(utf8.size(), 1u);
  EXPECT_EQ(utf8[0].title, "\xD0\xC2\xBB\xAA \xA1\xB0x\xA1\xB1");
  // The title mixes raw GBK bytes with a reference, and both must end as GBK pairs. The summary's
  // pair 81 40 lies outside GB2312 and has to pass through unchanged.
  const auto gbk = Read(
      "<?xml version=\"1.0\" encoding=\"GBK\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
      "<entry><title>\xD6\xD0&#x534E;</title><summary>\x81\x40</summary></entry></feed>");
  ASSERT_EQ(gbk.size(), 1u);
  EXPECT_EQ(gbk[0].title, "\xD6\xD0\xBB\xAA");
  EXPECT_EQ(gbk[0].description, "\x81\x40");
}

TEST_F(AtomItemsTest, XmlBaseOfFeedEntryAndLinkResolveRelativeLinks) {
  // Bases nest from feed to entry to link. The first entry adds news/ to /base/; the second link's
  // base starts with a slash and so replaces the path; the third climbs out of /base/ with its two
  // dots. The first entry's base must not carry over to the ones after it.
  const auto entries =
      Read(Feed("<entry xml:base=\"news/\"><title>1</title><link href=\"1.html\"/></entry>"
                "<entry><title>2</title><link xml:base=\"/other/\" href=\"2.html\"/></entry>"
                "<entry><title>3</title><link href=\"../3.html\"/></entry>",
                " xml:base=\"http://example.test/base/\""));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].link, "http://example.test/base/news/1.html");
  EXPECT_EQ(entries[1].link, "http://example.test/other/2.html");
  EXPECT_EQ(entries[2].link, "http://example.test/3.html");
}

TEST_F(AtomItemsTest, AnEntryCutOffIsNotHandedOn) {
  // The document ends inside the second title. The entry completed before that is still handed on,
  // and the document still counts as recognised.
  const auto entries = Read(
      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Whole</title></entry><entry><title>Cut");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "Whole");
}

TEST_F(AtomItemsTest, OnlyTheAtomNamespaceIsRecognised) {
  // A feed element without a namespace, an RSS document and a feed in another namespace are each
  // refused, so the element name alone is not enough.
  Read("<feed><entry><title>x</title></entry></feed>", false);
  Read("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><title>x</title></item></channel></rss>",
       false);
  Read("<feed xmlns=\"http://purl.org/atom/ns#\"><entry><title>x</title></entry></feed>", false);
}

TEST_F(AtomItemsTest, TheChannelTitleOfAnAtomFeedIsItsOwnTitle) {
  struct Case {
    std::string document;
    std::string title;
  };
  // In the first document the author and an entry with a title of its own come before the feed's
  // title, so taking the first title met would give E.
  const Case cases[] = {
      {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><author><name>A</name></author><entry><title>E</title>"
       "</entry><title>新闻</title></feed>",
       Utf8ToGb("新闻")},
      {Feed("<entry><title>E</title></entry>"), "T"},
      {"<feed><title>not Atom</title></feed>", ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that the call overwrites the string even when it finds no title,
    // as in the last case.
    std::string title = "stale";
    ReadChannelTitle(c.document, title);
    EXPECT_EQ(title, c.title) << c.document;
  }
}

}  // namespace
}  // namespace quorlane
