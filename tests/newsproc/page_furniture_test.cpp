// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/page_furniture.h"

#include <gtest/gtest.h>

#include "newsproc/boilerplate.h"
#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;
using testing::Repeat;

// Runs RemovePageFurniture over small pages put together from repeated blocks and checks what is
// left of the body. The function edits its text in place, so Kept works on a copy, and the tests
// compare the result whole or look for single blocks with Holds. The pages cover a marked article,
// an unmarked one found by its paragraphs, blocks to be dropped inside and around the text, and
// input where no article stands out. Paragraph repeats its words twelve times, so that a story
// clearly outweighs menus and short lines.
std::string Paragraph(const std::string& words) { return "<p>" + Repeat(words + " ", 12) + "</p>"; }

// Each sentence holds two commas, so the story has 72 in all. Tests set this against blocks that
// are shorter or consist of links.
const std::string kStory = Paragraph("The council voted on Tuesday, after a long debate,") +
                           Paragraph("Residents had asked for the change, the mayor said,") +
                           Paragraph("Work on the new line starts in spring, officials said,");
// Built on the same marker that the item store puts before a stored article's headline, so the
// tests see content in the form in which it is stored.
const std::string kHeadline =
    std::string(kTitleMarker) + "Council approves tram line</FONT></B></CENTER><BR>";

std::string Menu() {
  std::string menu = "<ul class=menu>";
  for (const char* item : {"Home", "World", "Business", "Sport", "Weather"})
    menu += "<li><a href=\"/" + std::string(item) + "\">" + item + "</a></li>";
  return menu + "</ul>";
}

// Taken by value: the caller's text stays unchanged and can be compared with the result.
std::string Kept(std::string html) {
  RemovePageFurniture(html);
  return html;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PageFurnitureTest, AMarkedArticleIsKeptWithItsHeadlineAndNothingElseOfTheBody) {
  const std::string sidebar =
      "<div class=sidebar>" + Paragraph("Also read our other long feature story") + "</div>";
  struct Case {
    const char* name;
    std::string open;
    std::string close;
  };
  const Case cases[] = {
      {"article element", "<article>", "</article>"},
      {"itemprop", "<div itemprop=\"articleBody\">", "</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string html = "<html><head><title>t</title></head><body>" + Menu() + "<h1>" + kHeadline +
                             "</h1>" + sidebar + "<div>" + c.open + kStory + c.close + "</div>" + sidebar +
                             "</body></html>";
    // The headline stood outside the marked element and is carried over to stand before it,
    // without its h1. The article keeps its own tags, while the plain div around it and both
    // sidebars go.
    EXPECT_EQ(Kept(html), "<html><head><title>t</title></head><body>" + kHeadline + c.open + kStory +
                              c.close + "</body></html>");
  }
}

TEST(PageFurnitureTest, AMarkedArticleHoldingLittleOfThePageIsNotTrusted) {
  // A teaser marked as an article beside the story that is not.
  const std::string teaser = "<article>" + Paragraph("A teaser of another story") + "</article>";
  const std::string html =
      "<html><body>" + teaser + "<div id=story>" + kStory + kStory + "</div></body></html>";
  // The teaser has one paragraph against the story's six, so its mark is passed over and the
  // unmarked div is kept instead.
  EXPECT_EQ(Kept(html), "<html><body><div id=story>" + kStory + kStory + "</div></body></html>");
}

TEST(PageFurnitureTest, WithoutMarksTheElementOfMostParagraphsIsKept) {
  // The teasers hold 48 commas, so punctuation alone would make them look like text; they stand in
  // list items, though, and not in paragraphs.
  const std::string teasers =
      "<ul>" + Repeat("<li><a href=x>Other story</a> " + Repeat("teaser text, ", 8) + "</li>", 6) + "</ul>";
  const std::string html = "<html><body><div class=top>" + teasers +
                           "</div><div class=main><div class=text>" + kStory + "</div></div></body></html>";
  // The inner div that holds the paragraphs directly is kept, not the div.main around it.
  EXPECT_EQ(Kept(html), "<html><body><div class=text>" + kStory + "</div></body></html>");
}

TEST(PageFurnitureTest, AnArticleInPartsIsKeptWhole) {
  // Each part sits two levels deep, so no single parent holds all the paragraphs. Keeping only the
  // best parent would lose the second part; the element around both has to be found.
  auto part = [](const std::string& text) {
    return "<div class=part><div class=body>" + text + "</div></div>";
  };
  const std::string article = "<div id=post>" + part(kStory) + "<div class=ad>Advertisement</div>" +
                              part(Paragraph("The second part goes on, with more words,")) + "</div>";
  const std::string html = "<html><body>" + Menu() + article + "</body></html>";
  // The advertisement between the parts is not checked, so this test does not settle whether it
  // stays.
  const std::string kept = Kept(html);
  EXPECT_TRUE(Holds(kept, kStory));
  EXPECT_TRUE(Holds(kept, "The second part goes on"));
  EXPECT_FALSE(Holds(kept, "Sport"));
}

TEST(PageFurnitureTest, FurnitureInsideTheArticleGoes) {
  const std::string share = "<div class=share><a href=fb>Facebook</a> <a href=tw>Twitter</a></div>";
  const std::string related =
      "<ul>" + Repeat("<li><a href=r>A related story with a headline</a></li>", 3) + "</ul>";
  const std::string comments =
      "<section id=comments>" + Paragraph("I disagree with the council entirely") + "</section>";
  const std::string figure =
      "<figure><img src=a.jpg><figcaption class=caption>The tram depot</figcaption></figure>";
  // A list of short items without links, the counterpart of the related list: being a list is no
  // reason to go, consisting of links is.
  const std::string facts = "<ul><li>Length: 12 km</li><li>Stops: 20</li><li>Cost: 300 million</li></ul>";
  const std::string table =
      "<table><tr><td>Stop</td><td>Opens</td></tr><tr><td>Harbour</td><td>2026</td></tr></table>";
  const std::string article = "<article><header><h1>" + kHeadline + "</h1></header>" + kStory + share +
                              figure + facts + table + kStory + related + "<form><input name=q></form>" +
                              comments + "<footer>Tags: tram</footer></article>";
  const std::string kept =
      Kept("<html><body><nav>" + Menu() + "</nav>" + article + "<footer>(c) Site</footer></body></html>");
  // Only the caption's words are looked for, not the whole figure, so the fate of the image is
  // left open. The menu and the site footer lie outside the article.
  for (const std::string& gone : {share, related, comments, std::string("<form>"),
                                  std::string("The tram depot"), std::string("(c) Site"), Menu()}) {
    EXPECT_FALSE(Holds(kept, gone)) << gone;
  }
  // The footer inside the article stays while the page's own footer goes, so the tag name alone
  // does not decide.
  for (const std::string& stays : {kHeadline, facts, table, std::string("Tags: tram")}) {
    EXPECT_TRUE(Holds(kept, stays)) << stays;
  }
}

TEST(PageFurnitureTest, LinesBeforeAndAfterTheTextGoUnlessTheyStandBesideIt) {
  const std::string byline = "<div class=meta><span>By Jane Doe</span> <time>Nov. 19, 2019</time></div>";
  const std::string signup = "<div class=box><p>Get our newsletter</p></div>";
  const std::string subheading = "<h2>What the line costs</h2>";
  const std::string html = "<html><body><div class=story>" + byline + "<div class=text>" + subheading +
                           kStory + "<p>Short last line.</p></div>" + signup + "</div></body></html>";
  const std::string kept = Kept(html);
  EXPECT_FALSE(Holds(kept, "Jane Doe"));
  EXPECT_FALSE(Holds(kept, "newsletter"));
  // The subheading and the last line are as short as the byline and the newsletter box, but they
  // share a parent with the paragraphs, and that keeps them.
  EXPECT_TRUE(Holds(kept, subheading));
  EXPECT_TRUE(Holds(kept, "Short last line."));
}

TEST(PageFurnitureTest, APageWithoutParagraphsLosesOnlyItsFurniture) {
  const std::string html = "<html><body><nav>" + Menu() + "</nav><div>" + Gb("图片新闻") + "</div>" + Menu() +
                           "<aside>x</aside></body></html>";
  // With no paragraphs there is no article to choose, so the body is not narrowed to one element:
  // the div with its few characters stays, and only the nav, the link list and the aside go.
  EXPECT_EQ(Kept(html), "<html><body><div>" + Gb("图片新闻") + "</div></body></html>");
}

TEST(PageFurnitureTest, AChinesePortalArticleInTablesKeepsItsText) {
  // The text has no ASCII comma, only full-width punctuation in two-byte characters, and its
  // container is a table cell, so neither Latin punctuation nor a div may be needed to find the
  // article.
  const std::string text = Repeat(Gb("记者从有关部门获悉，今年以来各地认真落实各项政策措施。"), 6);
  const std::string links = Repeat("<a href=x.htm>" + Gb("栏目") + "</a> ", 10);
  const std::string html = "<html><body><table><tr><td>" + links +
                           "</td></tr></table><table><tr><td class=content>" + kHeadline + "<p>" + text +
                           "</p><p>" + text + "</p></td></tr></table></body></html>";
  const std::string kept = Kept(html);
  EXPECT_TRUE(Holds(kept, "<p>" + text + "</p><p>" + text + "</p>"));
  EXPECT_TRUE(Holds(kept, kHeadline));
  EXPECT_FALSE(Holds(kept, Gb("栏目")));
}

// The same nav would go from a page with a body. Without one the text has to come back byte for
// byte.
TEST(PageFurnitureTest, AFragmentWithoutABodyIsLeftAlone) {
  const std::string fragment = "<nav>" + Menu() + "</nav>" + kStory;
  EXPECT_EQ(Kept(fragment), fragment);
}

}  // namespace
}  // namespace quorlane
