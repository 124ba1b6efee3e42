// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/title_search.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;
using testing::Repeat;

const std::string kTitle = Gb("北京今天下雪了很大啊");

// The page's title names only the site, so the headline must be found in the body.
std::string Page(const std::string& headline) {
  return "<html><head><title>" + Gb("新华网") + "</title></head><body bgcolor=white><table><tr><td>" +
         Gb("首页") + "</td></tr></table><h1>" + headline + "</h1><p>" + Gb("正文。") + "</p></body></html>";
}

struct SearchCase {
  const char* name;
  std::string page;
  std::string title;
  bool found;
};

class TitleSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TitleSearchTest, AcceptsOnlyARunCarryingTheTitle) {
  CSilentDiagnostics sink;
  const auto run = FindTitleRun(GetParam().page, GetParam().title, sink);
  EXPECT_EQ(run.has_value(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleSearchTest,
    ::testing::Values(
        SearchCase{"equal", Page(kTitle), kTitle, true},
        SearchCase{"ascii_is_ignored", Page(" 2005 " + kTitle + " (AP)"), "[" + kTitle + "]", true},
        SearchCase{"nine_of_ten", Page(Gb("北京今天下雨了很大啊")), kTitle, true},
        SearchCase{"seven_of_ten", Page(Gb("北京明天下雨了很小啊")), kTitle, false},
        SearchCase{"run_may_hold_more_than_the_title", Page(Gb("新华网消息：") + kTitle), kTitle, true},
        SearchCase{"four_characters_never_match", Page(Gb("今日要闻")), Gb("今日要闻"), false},
        SearchCase{"five_characters_match", Page(Gb("今日要闻啊")), Gb("今日要闻啊"), true},
        SearchCase{"title_before_the_body_only",
                   "<html><head><title>" + kTitle + "</title></head><body><p>x</p></body></html>", kTitle,
                   false},
        SearchCase{"no_body", "<html><h1>" + kTitle + "</h1></html>", kTitle, false},
        SearchCase{"title_only_inside_a_portal_link",
                   "<html><body><table><tr><td><a "
                   "href=\"http://news.xinhuanet.com/newscenter/2005-03/01/content_2630398.htm\" "
                   "target=\"_blank\" class=\"headline\">" +
                       kTitle + "</a></td></tr></table></body></html>",
                   kTitle, false},
        SearchCase{"odd_page_run_is_refused", Page(kTitle + "\x80"), kTitle, false},
        // Headlines written without Chinese characters are compared word by word.
        SearchCase{"ascii_headline", Page("Senate adjourns after deaths of two members"),
                   "Senate adjourns after deaths of two members", true},
        SearchCase{"ascii_case_and_white_space", Page("SENATE  adjourns\n after deaths of   two members"),
                   "Senate adjourns after deaths of two members", true},
        SearchCase{"ascii_words_in_order", Page("Senate adjourns after deaths of two members, AP says"),
                   "Senate adjourns after deaths of two members", true},
        SearchCase{"ascii_other_headline", Page("Stocks rise as markets await the Fed decision"),
                   "Senate adjourns after deaths of two members", false},
        SearchCase{"numbers_are_words", Page("Apple 16 inch MacBook Pro 2019"),
                   "Apple 16 inch MacBook Pro 2019", true},
        SearchCase{"short_ascii_never_matches", Page("Brexit"), "Brexit", false},
        SearchCase{"references_as_their_characters", Page("Q&amp;A: why Lagos&#8217;s rail is late"),
                   Gb("Q&A: why Lagos’s rail is late"), true},
        SearchCase{"site_name_after_the_headline", Page("The Impeachment Clock"),
                   "The Impeachment Clock | National Review", true},
        SearchCase{"site_name_before_the_headline", Page(kTitle), Gb("新华网新闻中心") + " - " + kTitle,
                   true},
        // "<article", "<aside" and "<abbr" open no link that would hide the headline behind them.
        SearchCase{"headline_after_article",
                   "<html><body><article class=story><h1>" + kTitle + "</h1><p>" + Repeat(Gb("正文"), 40) +
                       " <a href=x.htm>more</a></p></article></body></html>",
                   kTitle, true},
        SearchCase{"headline_after_aside_and_abbr",
                   "<html><body><aside>x</aside><p><abbr title=AP>AP</abbr></p><h1>Senate adjourns after "
                   "deaths of two members</h1><a href=x>y</a></body></html>",
                   "Senate adjourns after deaths of two members", true},
        SearchCase{"permalink_in_the_main_heading",
                   "<html><body><h1 class=title><a href=\"http://www.site.ng/2018/10/09/" +
                       std::string(150, 'p') + "/\" rel=bookmark>" + kTitle + "</a></h1></body></html>",
                   kTitle, true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TitleSearchTest, ReturnsTheRunAndItsPositions) {
  CSilentDiagnostics sink;
  const std::string headline = " " + Gb("北京今天下雨了很大啊") + " ";
  const std::string page = Page(headline);
  const auto run = FindTitleRun(page, kTitle, sink);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->text, headline);
  EXPECT_EQ(page.substr(run->first, run->last - run->first + 1), headline);
  EXPECT_EQ(page.substr(run->first - 4, 4), "<h1>");
}

TEST(TitleSearchTest, RunsOfCharactersAndWordsOf126BytesAreLookedAtLongerOnesAreNot) {
  CSilentDiagnostics sink;
  const std::string padding = Repeat(Gb("的"), (126 - kTitle.size()) / 2);
  EXPECT_TRUE(FindTitleRun(Page(kTitle + padding), kTitle, sink));
  EXPECT_FALSE(FindTitleRun(Page(kTitle + padding + Gb("的")), kTitle, sink));
  // White space and punctuation around them weigh nothing: an indented heading is looked at.
  EXPECT_TRUE(FindTitleRun(Page("\n" + std::string(40, ' ') + kTitle + padding + "\n" + std::string(40, ' ')),
                           kTitle, sink));
  EXPECT_FALSE(FindTitleRun(Page(kTitle + std::string(kLongestTitleRun, ' ')), kTitle, sink));
}

TEST(TitleSearchTest, AHeadNamingTheTitleMakesTheMainHeadingTheHeadline) {
  // The feed's headline stands only in the head; the heading in the body words it otherwise.
  CSilentDiagnostics sink;
  const std::string title = "Taylor Swift's AMA row seems to be over";
  const std::string heading = "Taylor Swift is allowed to play her music at the AMAs after all";
  auto page = [&](const std::string& head, const std::string& body) {
    return "<html><head>" + head + "</head><body><div>Menu</div>" + body + "<p>text</p></body></html>";
  };
  const std::string og = "<meta property=\"og:title\" content=\"" + title + "\">";
  const std::string h1 = "<h1 class=story>" + heading + "</h1>";
  const auto run = FindTitleRun(page(og, h1), title, sink);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->text, heading);
  EXPECT_TRUE(FindTitleRun(page("<title>" + title + " - BBC News</title>", h1), title, sink));
  EXPECT_FALSE(FindTitleRun(page(og, "<h2>" + heading + "</h2>"), title, sink));
  EXPECT_FALSE(FindTitleRun(page("<title>Other story</title>", h1), title, sink));
}

TEST(TitleSearchTest, LinkMarkupDoesNotEndTheRunAroundIt) {
  // The run from the ">" before the link to the "<" of its end holds the link; once the
  // ASCII is gone it is the headline.
  CSilentDiagnostics sink;
  const std::string page = "<html><body><p><a href=1.htm>" + kTitle + "</a></p></body></html>";
  const auto run = FindTitleRun(page, kTitle, sink);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->text, "<a href=1.htm>" + kTitle);
}

TEST(HeadlineKeysTest, ReducesTextToCharactersAndFoldedWords) {
  const HeadlineKeys keys("Hello World " + Gb("北京"));
  EXPECT_EQ(keys.Of("hello,  WORLD!" + Gb("北京")).units, keys.Title().units);
  EXPECT_EQ(keys.Title().weight, 14u);
  // A word the title lacks is one unit that matches none of the title's.
  EXPECT_EQ(keys.Of("Goodbye world").units.size(), 4u);
  EXPECT_NE(keys.Of("Goodbye world").units.substr(0, 2), keys.Title().units.substr(0, 2));
  // A reference to a character code page 936 lacks joins its neighbours, as the feed readers drop it.
  EXPECT_EQ(keys.Of("Hel&#x1F600;lo world" + Gb("北京")).units, keys.Title().units);
}

}  // namespace
}  // namespace quorlane
