#include "newsproc/title_search.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;

const std::string kTitle = Gb("北京今天下雪了很大啊");

std::string Page(const std::string& headline) {
  return "<html><head><title>" + kTitle + "</title></head><body bgcolor=white><table><tr><td>" + Gb("首页") +
         "</td></tr></table><h1>" + headline + "</h1><p>" + Gb("正文。") + "</p></body></html>";
}

struct SearchCase {
  const char* name;
  std::string page;
  std::string title;
  bool found;
};

class TitleSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TitleSearchTest, AcceptsOnlyARunCarryingTheTitle) {
  SilentDiagnostics sink;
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
        SearchCase{"odd_page_run_is_refused", Page(kTitle + "\x80"), kTitle, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TitleSearchTest, ReturnsTheRunAndItsPositions) {
  SilentDiagnostics sink;
  const std::string headline = " " + Gb("北京今天下雨了很大啊") + " ";
  const std::string page = Page(headline);
  const auto run = FindTitleRun(page, kTitle, sink);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->text, headline);
  EXPECT_EQ(page.substr(run->first, run->last - run->first + 1), headline);
  EXPECT_EQ(page.substr(run->first - 4, 4), "<h1>");
}

TEST(TitleSearchTest, RunsOf126BytesAreLookedAtLongerOnesAreNot) {
  SilentDiagnostics sink;
  const std::string padding(126 - kTitle.size(), ' ');
  EXPECT_TRUE(FindTitleRun(Page(kTitle + padding), kTitle, sink));
  EXPECT_FALSE(FindTitleRun(Page(kTitle + padding + " "), kTitle, sink));
}

TEST(TitleSearchTest, LinkMarkupDoesNotEndTheRunAroundIt) {
  // The run from the ">" before the link to the "<" of its end holds the link; once the
  // ASCII is gone it is the headline.
  SilentDiagnostics sink;
  const std::string page = "<html><body><p><a href=1.htm>" + kTitle + "</a></p></body></html>";
  const auto run = FindTitleRun(page, kTitle, sink);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->text, "<a href=1.htm>" + kTitle);
}

TEST(TitleSearchTest, WithoutAsciiKeepsOnlyHighBytes) {
  EXPECT_EQ(WithoutAscii("a" + Gb("北京") + " 1\t" + Gb("今天") + "~"), Gb("北京今天"));
}

}  // namespace
}  // namespace quorlane
