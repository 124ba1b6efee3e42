// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/boilerplate.h"

#include <gtest/gtest.h>

#include <random>

#include "boilerplate_reference.h"
#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;
using testing::Repeat;

// Enough plain text after the fixture that the filter looks at it at all, in an article that
// the page marks, so that the fixture is part of what the filter keeps.
const std::string kTail = "<p>" + Repeat("tail text ", 30) + "</p>";

std::string Page(const std::string& body) {
  return "<html><body><article>" + body + kTail + "</article></body></html>";
}

// Takes the page by value because the filter rewrites its argument; the caller keeps the original
// to compare with.
std::string Filtered(std::string html) {
  FilterBoilerplate(html);
  return html;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The prefix is 28 bytes, so 227 letters bring the page to 255. It holds a line break and a script
// block, both of which go from longer pages, so an unchanged result shows that no step ran.
TEST(FilterBoilerplateTest, TextShorterThan256BytesIsLeftAlone) {
  const std::string html = "<html>\r\n<script>x()</script>" + std::string(255 - 28, 'a');
  ASSERT_EQ(html.size(), 255u);
  EXPECT_EQ(Filtered(html), html);
}

// expectedBody is wrapped by Page as well, so the comparison also demands that the frame and the
// tail come out unchanged.
struct BlockCase {
  const char* name;
  std::string body;
  std::string expectedBody;
};

class BlockPairTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockPairTest, RemovesBlocksOfThePairTable) {
  EXPECT_EQ(Filtered(Page(GetParam().body)), Page(GetParam().expectedBody));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockPairTest,
    ::testing::Values(
        BlockCase{"script", "a<SCRIPT type=x>var s='</p>';</script>b", "ab"},
        BlockCase{"quoted_close_does_not_close", "a<img src=\"x>y.gif\" alt=1>b", "ab"},
        BlockCase{"textarea_keeps_text_and_end_tag", "a<textarea rows=3>words</textarea>b",
                  "awords</textarea>b"},
        // Scripts, styles and comments end at their first close marker, as a browser ends them.
        BlockCase{"comment_ends_at_its_first_close", "a<!-- x <!-- y -->b", "ab"},
        BlockCase{"script_writing_a_script",
                  "a<script>document.write('<script src=\"ad.js\"><\\/script>');</script>b", "ab"},
        BlockCase{"script_holding_a_close_marker", "a<script>var s='</script>';</script>b", "a';</script>b"},
        BlockCase{"quote_in_a_script_quotes_nothing_after_it",
                  "a<script>var q='\"';</script>b<img src=\"x.gif\">c<style>p{content:'<style'}</STYLE >d",
                  "abcd"},
        BlockCase{"unclosed_script_stays", "a<script>x()<p>b", "a<script>x()<p>b"},
        BlockCase{
            "style_iframe_object_select",
            "1<style>p{}</style>2<iframe src=a></iframe>3<object>o</object>4<select><option>s</select>5",
            "12345"},
        BlockCase{"input_and_link", "a<input type=text name=q>b<link rel=stylesheet href=s.css>c", "abc"},
        BlockCase{"unclosed_stays", "a<script>never closed", "a<script>never closed"},
        BlockCase{"short_comments_close_themselves", "a<!-->" + Gb("正文") + "<!--->" + Gb("内容") + "-->b",
                  "a" + Gb("正文内容") + "-->b"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// At 313 bytes the page is long enough to be filtered, so it is the comment's position and not the
// page's size that saves it.
TEST(FilterBoilerplateTest, OpeningMarkerAtTheFirstByteIsNeverRemoved) {
  const std::string html = "<!-- head -->" + Repeat("word ", 60);
  EXPECT_EQ(Filtered(html), html);
}

// Each table tries one rule. A table with nothing but link text goes, one with 2000 bytes of plain
// text stays, a mostly-markup one goes unless it holds kTitleMarker, and one with a portal notice
// goes however much text it has.
TEST(FilterBoilerplateTest, TableRules) {
  const std::string links = "<table><tr><td><a href=1.htm>" + Gb("新闻") + "</a> <a href=2.htm>" +
                            Gb("体育") + "</a></td></tr></table>";
  const std::string paragraph = "<table><tr><td>" + Repeat(Gb("中文正文"), 250) + "</td></tr></table>";
  // Mostly markup as a table, though its cell has text enough to stay.
  auto heavy = [](const std::string& cell) {
    // The 400-byte class value outweighs the Chinese text put in the cell, which is 40 bytes for
    // marked and 46 for unmarked.
    return "<table class=\"" + std::string(400, 'c') + "\"><tr><td>" + cell + "</td></tr></table>";
  };
  const std::string headline = Repeat(Gb("标题"), 10);
  const std::string marked = heavy(std::string(kTitleMarker) + headline + "</FONT></B></CENTER>");
  const std::string unmarked = heavy(Gb("另一个") + headline);
  // 1600 bytes of text would speak for keeping this table, but the four-character notice at its
  // end overrules them.
  const std::string notice =
      "<table><tr><td>" + Repeat(Gb("很多正文"), 200) + Gb("相关链接") + "</td></tr></table>";
  const std::string filtered = Filtered(Page(links + paragraph + marked + unmarked + notice));
  EXPECT_FALSE(Holds(filtered, Gb("体育")));
  EXPECT_TRUE(Holds(filtered, paragraph));
  EXPECT_TRUE(Holds(filtered, marked));
  EXPECT_FALSE(Holds(filtered, Gb("另一个")));
  EXPECT_FALSE(Holds(filtered, Gb("相关链接")));
  EXPECT_FALSE(Holds(filtered, Gb("很多正文")));
}

TEST(FilterBoilerplateTest, TablesAndCellsOfTextStayHoweverMuchMarkupTheyHave) {
  // A table of results: short cells with long attributes, text that is no links.
  std::string rows;
  for (int i = 1; i <= 8; ++i) {
    rows += "<tr class=\"oddrow player-2020-58" + std::to_string(i) +
            "\"><td class=\"sortcell\" align=\"left\">" + std::to_string(i) +
            "</td><td align=\"left\">Driver number " + std::to_string(i) + "</td><td align=\"right\">50" +
            std::to_string(i) + "</td></tr>";
  }
  const std::string standings =
      "<table class=\"tablehead\" cellspacing=\"1\" cellpadding=\"3\"><tbody>" + rows + "</tbody></table>";
  const std::string filtered = Filtered(Page(standings));
  EXPECT_TRUE(Holds(filtered, "<td align=\"right\">508</td>"));
  EXPECT_TRUE(Holds(filtered, "Driver number 8"));
  // A table that abbreviates or quotes is no table of links.
  const std::string abbreviations = "<table class=\"" + std::string(300, 'c') +
                                    "\"><tr><td><abbr title=\"North Atlantic Treaty\">NATO</abbr> " +
                                    Repeat("members met today ", 8) + "</td></tr></table>";
  EXPECT_TRUE(Holds(Filtered(Page(abbreviations)), "NATO"));
}

TEST(FilterBoilerplateTest, EveryPortalNoticeRemovesItsTable) {
  ASSERT_EQ(PortalNotices().size(), 31u);
  for (const std::string& notice : PortalNotices()) {
    // An empty string is found in any text, so an empty notice would fail the check below without
    // saying anything about the filter.
    ASSERT_FALSE(notice.empty());
    // The filler is 600 bytes against 33 bytes of tags, so a lack of text cannot be what removes
    // the table.
    const std::string table =
        "<table><tr><td>" + Repeat("plenty of text ", 40) + notice + "</td></tr></table>";
    EXPECT_FALSE(Holds(Filtered(Page(table)), notice)) << GbToUtf8(notice);
  }
}

// The 24 bytes compared are exactly the emptied table, so the plain text behind it plays no part.
TEST(FilterBoilerplateTest, TableAtTheFirstByteIsNeverJudged) {
  const std::string html = "<table><tr><td><a href=1>x</a></td></tr></table>" + Repeat("plain ", 50);
  // Its mostly-markup cell goes in the cell pass; the table itself stays.
  EXPECT_EQ(Filtered(html).substr(0, 24), "<table><tr></tr></table>");
}

// Once the inner table is gone, the outer one is left with 2 bytes of text against 33 bytes of
// tags, and it goes too. The page has no other table, so finding no table tag proves that both
// went.
TEST(FilterBoilerplateTest, OuterTableIsJudgedAfterItsInnerTableGoes) {
  const std::string inner = "<table><tr><td><a href=1>" + Repeat("x", 20) + "</a></td></tr></table>";
  const std::string outer = "<table><tr><td>" + inner + "ok</td></tr></table>";
  const std::string filtered = Filtered(Page(outer));
  EXPECT_FALSE(Holds(filtered, "<table"));
  EXPECT_FALSE(Holds(filtered, "ok"));
}

TEST(FilterBoilerplateTest, MostlyMarkupCellsGoAndTextInLinksCountsForCells) {
  const std::string sparse = "<td class=\"navigation-cell-with-a-long-class\"><span></span></td>";
  const std::string linked = "<td><a href=a.htm>" + Repeat(Gb("链接文字"), 10) + "</a></td>";
  std::string filtered = Page("<p>" + sparse + linked + "</p>");
  RemoveMarkupCells(filtered);
  EXPECT_FALSE(Holds(filtered, "navigation-cell"));
  EXPECT_TRUE(Holds(filtered, linked));
}

// Eight links and five lie on either side of the limit. The separators must go with the long list,
// and the short one must keep all its links, so they are counted and not just looked for.
TEST(FilterBoilerplateTest, LeadingLinkListNeedsSixLinks) {
  auto list = [](int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
      out += (i > 0 ? " | " : "") + ("<a href=" + std::to_string(i) + ".htm>L</a>");
    return out;
  };
  const std::string eight = Filtered(Page(list(8) + "<p>" + Repeat("story ", 10) + "</p>"));
  EXPECT_FALSE(Holds(eight, "<a href="));
  EXPECT_FALSE(Holds(eight, "|"));
  const std::string five = Filtered(Page(list(5) + "<p>" + Repeat("story ", 10) + "</p>"));
  size_t links = 0;
  // Searching on from at + 1 keeps find from returning the same link again.
  for (size_t at = five.find("<a href="); at != std::string::npos; at = five.find("<a href=", at + 1))
    ++links;
  EXPECT_EQ(links, 5u);
}

// Guards plain text that sits next to links. The menu of eight links and the table of three must
// go. The paragraph has six links, enough for a list by number, but 27 bytes of plain text follow
// each one, and the byline table has a single link before a long story.
TEST(FilterBoilerplateTest, TextRightAfterLinksStaysWhileLinkListsGo) {
  auto link = [](const std::string& file, const std::string& text) {
    return "<a href=" + file + ".htm>" + text + "</a>";
  };
  std::string menu;
  for (const char* item : {"首页", "新闻", "体育", "财经", "科技", "娱乐", "军事", "汽车"})
    menu += (menu.empty() ? "" : " | ") + link("menu", Gb(item));
  const std::string navigation = "<table><tr><td>" + link("n1", Gb("国内")) + " | " + link("n2", Gb("国际")) +
                                 " | " + link("n3", Gb("社会")) + "</td></tr></table>";
  std::vector<std::string> sentences;
  std::string paragraph = "<h1>" + Gb("今日要闻综述报道") + "</h1><p>";
  for (int i = 1; i <= 6; ++i) {
    sentences.push_back(Gb("报道了第") + std::to_string(i) + Gb("件值得关注的事情。"));
    paragraph += link("p" + std::to_string(i), Gb("记者")) + sentences.back();
  }
  paragraph += "</p>";
  const std::string story = Repeat(Gb("文章正文内容"), 120);  // 1440 bytes after the author's link
  const std::string byline = "<table><tr><td>" + link("author", Gb("作者")) + story + "</td></tr></table>";

  const std::string filtered = Filtered(Page(menu + navigation + paragraph + byline));
  EXPECT_FALSE(Holds(filtered, Gb("首页")));
  EXPECT_FALSE(Holds(filtered, Gb("汽车")));
  EXPECT_FALSE(Holds(filtered, Gb("国际")));
  // Each sentence is checked by itself, because a pass that ran too far could take the first ones
  // and still leave the last.
  for (const std::string& sentence : sentences) EXPECT_TRUE(Holds(filtered, sentence)) << GbToUtf8(sentence);
  EXPECT_TRUE(Holds(filtered, link("p6", Gb("记者"))));
  EXPECT_TRUE(Holds(filtered, link("author", Gb("作者")) + story));
}

TEST(FilterBoilerplateTest, LeavesNoLineBreaksNoBlanksAfterTagsAndABareBodyTag) {
  std::string html = "<html>\r\n<BODY bgcolor=white onload=\"go()\">\n<p>  " +
                     Repeat(Gb("一行") + "\r\n", 60) + "</p></BODY>";
  FilterBoilerplate(html);
  EXPECT_FALSE(Holds(html, "\r"));
  EXPECT_FALSE(Holds(html, "\n"));
  EXPECT_TRUE(Holds(html, "<html><BODY><p>" + Gb("一行一行")));
}

TEST(FilterBoilerplateTest, BreaksAndBlanksThatPartWordsStayAsOneSpace) {
  struct Case {
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"<p>the quick\r\nbrown fox</p>", "<p>the quick brown fox</p>"},
      {"<p><em>Star Trek</em> film, <a href=x>The Wrap</a>   and\n<b>Deadline</b></p>",
       "<p><em>Star Trek</em> film, <a href=x>The Wrap</a> and <b>Deadline</b></p>"},
      {"<p>\n  words</p>\n\n<p> </p>", "<p> words</p><p></p>"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Holds(Filtered(Page(c.body)), c.expected)) << c.body;
  }
  // Between Chinese characters a line break is only where the editor wrapped the line.
  EXPECT_TRUE(Holds(Filtered(Page("<p>" + Gb("北京") + "\n" + Gb("今天") + "</p>")),
                    "<p>" + Gb("北京今天") + "</p>"));
}

// Bytes of HTML-like soup that exercise nesting, links, notices and marker straddling.
std::string Soup(std::mt19937& random, size_t pieces) {
  // The halves can join into a whole tag by chance, or when a removal between them brings them
  // together, which is where a single forward pass and a walk that restarts are most likely to
  // differ.
  static const std::vector<std::string> kPieces = {
      "<table>",
      "</table>",
      "<TABLE border=1>",
      "<td>",
      "</td>",
      "<TD>",
      "<a href=x>",
      "</a>",
      "<",
      ">",
      " ",
      "text",
      Gb("正文内容"),
      Gb("相关链接"),
      std::string(kTitleMarker),
      "<tab",
      "le>",
      "</tab",
      "<t",
      "d>",
      "</t",
      "<a",
      "\t",
      "\n",
      "x",
  };
  std::string out;
  for (size_t i = 0; i < pieces; ++i) out += kPieces[random() % kPieces.size()];
  return out;
}

// The fixed seed and the plain remainder make the same soups in each run, as the standard defines
// the output of mt19937. A failure can therefore be repeated, and the message prints the soup that
// caused it.
TEST(FilterBoilerplateTest, TableAndCellPassesAgreeWithTheRestartingWalk) {
  std::mt19937 random(20260318);
  for (int round = 0; round < 3000; ++round) {
    const std::string soup = Soup(random, 1 + random() % 120);
    std::string fast = soup;
    std::string reference = soup;
    RemoveBoilerplateTables(fast);
    testing::ReferenceRemoveTables(reference);
    // ASSERT leaves the test at the first difference, so the cell pass below starts from equal
    // strings and a failure there belongs to that pass alone.
    ASSERT_EQ(fast, reference) << soup;
    RemoveMarkupCells(fast);
    testing::ReferenceRemoveCells(reference);
    ASSERT_EQ(fast, reference) << soup;
  }
}

// Links, separators and text that make runs of links of every length.
std::string LinkSoup(std::mt19937& random, size_t pieces) {
  // Some pieces are anchors cut in two, and the visible text is there to interrupt a run of links,
  // so runs both below and above the limit of six turn up.
  static const std::vector<std::string> kPieces = {
      "<a href=1>", "</a>", "<A>", "x",  " | ", Gb("文字"),      "<b>",
      "<",          ">",    "</",  "a>", "<a",  "visible text ", "\t",
  };
  std::string out;
  for (size_t i = 0; i < pieces; ++i) out += kPieces[random() % kPieces.size()];
  return out;
}

TEST(FilterBoilerplateTest, LeadingLinkPassAgreesWithTheRestartingWalk) {
  std::mt19937 random(4242);
  for (int round = 0; round < 3000; ++round) {
    const std::string soup = LinkSoup(random, 1 + random() % 150);
    std::string fast = soup;
    std::string reference = soup;
    RemoveLeadingLinkList(fast);
    testing::ReferenceRemoveLeadingLinks(reference);
    ASSERT_EQ(fast, reference) << soup;
  }
}

TEST(FilterBoilerplateTest, ManyNestedTablesAgreeWithTheRestartingWalk) {
  // Hundreds of frame tables, some kept, most removed together with their inner tables.
  std::mt19937 random(7);
  std::string html = "<html><body>";
  // The shared text is 0 to 22 bytes and stands both in the outer cell and in the inner link. The
  // last cell holds 120 bytes in every third table and at most 10 in the others, so the outcome
  // differs from table to table.
  for (int i = 0; i < 700; ++i) {
    const std::string text = Repeat(Gb("字"), random() % 12);
    html += "<table><tr><td>" + text + "<table><tr><td><a href=x>" + text + "</a>" +
            Repeat("y", random() % 8) + "</td></tr></table></td><td>" +
            Repeat(" z", i % 3 == 0 ? 60 : random() % 6) + "</td></tr></table>\n";
  }
  std::string fast = html;
  std::string reference = html;
  RemoveBoilerplateTables(fast);
  testing::ReferenceRemoveTables(reference);
  ASSERT_EQ(fast, reference);
  // Equality alone would also hold if both walks did nothing or removed everything; these two
  // checks rule that out.
  EXPECT_LT(fast.size(), html.size());
  EXPECT_NE(fast.find(" z z"), std::string::npos);
  RemoveMarkupCells(fast);
  testing::ReferenceRemoveCells(reference);
  EXPECT_EQ(fast, reference);
}

}  // namespace
}  // namespace quorlane
