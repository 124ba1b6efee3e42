// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/harvest_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;

// Holds strings of its own because the callback receives views, which need not stay valid once the
// call returns.
struct Started {
  std::string title;
  std::string source;
  std::string url;
  std::string publicationTime;
};

// Handed through to each download as its source; relative links are resolved against the page's
// URL and not against this one.
const std::string kSource = "http://www.portal.cn/";
const std::string kHeadline = Gb("国务院召开常务会议研究");  // 22 bytes

// The defaults describe an ordinary page of the portal; tests replace pageUrl to vary the base of
// relative links and diagnostics to read what was reported.
std::vector<Started> Harvest(const std::string& page,
                             const std::string& pageUrl = "http://www.portal.cn/news/index.htm",
                             DiagnosticsSink& diagnostics = DefaultDiagnostics()) {
  std::vector<Started> started;
  HarvestLinks(
      kSource, pageUrl, page,
      [&](std::string_view title, std::string_view source, std::string_view url, std::string_view time) {
        started.push_back({std::string(title), std::string(source), std::string(url), std::string(time)});
      },
      diagnostics, std::chrono::milliseconds(0));
  return started;
}

std::vector<std::string> Urls(const std::vector<Started>& started) {
  std::vector<std::string> urls;
  urls.reserve(started.size());
  for (const Started& s : started) urls.push_back(s.url);
  return urls;
}

// Puts href in exactly as given, so a caller who wants a quoted attribute includes the quotes.
std::string Anchor(const std::string& href, const std::string& text) {
  return "<a href=" + href + ">" + text + "</a>";
}

// The quotes around the address must not end up in the URL. The time is empty because a link on a
// page says nothing about when its article appeared.
TEST(HarvestLinksTest, StartsOneDownloadPerHeadlineLink) {
  const auto started =
      Harvest("<html><body>" + Anchor("\"http://www.portal.cn/2005-03/01/content_12345.htm\"", kHeadline) +
              "</body></html>");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].title, kHeadline);
  EXPECT_EQ(started[0].source, kSource);
  EXPECT_EQ(started[0].url, "http://www.portal.cn/2005-03/01/content_12345.htm");
  EXPECT_EQ(started[0].publicationTime, "");
}

struct TextCase {
  const char* name;
  std::string text;
  bool harvested;
};

class AnchorTextTest : public ::testing::TestWithParam<TextCase> {};

// Uses the same good URL each time, so the text alone decides whether a download starts.
TEST_P(AnchorTextTest, NeedsNineTo128Bytes) {
  const auto started = Harvest(Anchor("http://www.portal.cn/a/1.htm", GetParam().text));
  EXPECT_EQ(started.size(), GetParam().harvested ? 1u : 0u);
}

// The limits count bytes after trimming: four Chinese characters are 8 bytes and fail, one more
// ASCII character makes 9 and passes. The case with blanks is 11 bytes long but 8 when trimmed.
// Markup inside the anchor rules it out, as the image link and the bold headline show, although
// that headline is 22 bytes by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorTextTest,
    ::testing::Values(TextCase{"two_characters", Gb("新闻"), false},
                      TextCase{"eight_bytes", Gb("今日要闻"), false},
                      TextCase{"nine_bytes", Gb("今日要闻") + "!", true},
                      TextCase{"twenty_bytes", Gb("今日要闻今日要闻今日"), true},
                      TextCase{"blanks_do_not_count", "  " + Gb("要闻要闻") + " ", false},
                      TextCase{"only_blanks", std::string(12, ' '), false},
                      TextCase{"indented_image_link", "\n\t\t\t\t\t\t\t\t<img src=a.gif>\n\t\t\t\t\t\t\t\t\t",
                               false},
                      TextCase{"128_bytes", std::string(128, 'x'), true},
                      TextCase{"129_bytes", std::string(129, 'x'), false},
                      TextCase{"wrapped_in_bold", "<b>" + kHeadline + "</b>", false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Blanks, tabs and line breaks go from both ends, and the title handed on is the trimmed one.
TEST(HarvestLinksTest, TrimsTheHeadline) {
  const auto started = Harvest(Anchor("http://www.portal.cn/a/1.htm", " \t" + kHeadline + "\r\n "));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].title, kHeadline);
}

// tag is just the opening tag; the test adds the headline and the end tag. An empty urls means
// that no download may start.
struct LinkCase {
  const char* name;
  std::string pageUrl;
  std::string tag;
  std::vector<std::string> urls;
};

class LinkResolutionTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkResolutionTest, ResolvesTheLink) {
  EXPECT_EQ(Urls(Harvest(GetParam().tag + kHeadline + "</a>", GetParam().pageUrl)), GetParam().urls);
}

const std::string kFilePage = "http://www.portal.cn/world/list.htm";

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkResolutionTest,
    ::testing::Values(
        LinkCase{"relative_to_the_page_directory",
                 kFilePage,
                 "<a href=\"news/1.htm\">",
                 {"http://www.portal.cn/world/news/1.htm"}},
        LinkCase{"leading_slash_joins_the_directory_too",
                 kFilePage,
                 "<A HREF='/news/1.htm' target=_blank>",
                 {"http://www.portal.cn/world/news/1.htm"}},
        LinkCase{"page_url_naming_a_directory",
                 "http://www.portal.cn/world",
                 "<a href=news/1.htm>",
                 {"http://www.portal.cn/world/news/1.htm"}},
        LinkCase{"page_url_ending_in_a_slash",
                 "http://www.portal.cn/world/",
                 "<a href=news/1.htm>",
                 {"http://www.portal.cn/world/news/1.htm"}},
        LinkCase{"absolute_keeps_the_case_of_its_path",
                 kFilePage,
                 "<a class=x href=\"HTTP://WWW.Portal.cn/A/B/1.HTM\">",
                 {"http://www.portal.cn/A/B/1.HTM"}},
        LinkCase{"dot_segments_and_fragment_go",
                 kFilePage,
                 "<a href=\"../news/./x/../1.htm#top\">",
                 {"http://www.portal.cn/news/1.htm"}},
        LinkCase{"a_directory_once_its_dot_segment_is_resolved",
                 kFilePage,
                 "<a href=\"http://www.portal.cn/news/a/..\">",
                 {}},
        LinkCase{
            "http_in_another_attribute_breaks_it", kFilePage, "<a href=\"2005/1.htm\" title=\"http\">", {}},
        LinkCase{"index_page", kFilePage, "<a href=\"http://www.portal.cn/a/index.shtml\">", {}},
        LinkCase{"default_anywhere", kFilePage, "<a href=\"http://www.portal.cn/default/a/1.htm\">", {}},
        LinkCase{"directory", kFilePage, "<a href=\"http://www.portal.cn/a/b/\">", {}},
        LinkCase{"anchor_without_href", kFilePage, "<a name=top>", {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(HarvestLinksTest, EverySpellingOfOnePageGivesOneAddress) {
  const std::string page = Anchor("art.html", kHeadline) + Anchor("art.html#a", kHeadline) +
                           Anchor("art.html#b", kHeadline) + Anchor("x/../art.html", kHeadline) +
                           Anchor("HTTP://WWW.PORTAL.CN/world/art.html", kHeadline);
  EXPECT_EQ(Urls(Harvest(page, kFilePage)),
            std::vector<std::string>(5, "http://www.portal.cn/world/art.html"));
}

TEST(HarvestLinksTest, StartsAtMostAThousandLinksAndCountsTheRest) {
  const auto links = [](size_t count) {
    std::string page;
    for (size_t i = 0; i < count; ++i) page += Anchor("a/" + std::to_string(i) + ".htm", kHeadline);
    return page;
  };
  testing::CaptureDiagnostics diagnostics;
  const std::string loginPage = "http://reader:s3cret@www.portal.cn/world/list.htm";
  const auto started = Harvest(links(kMostLinksPerPage + 25), loginPage, diagnostics);
  ASSERT_EQ(started.size(), kMostLinksPerPage);
  EXPECT_EQ(started.back().url, "http://reader:s3cret@www.portal.cn/world/a/999.htm");
  EXPECT_EQ(diagnostics.Lines(),
            std::vector<std::string>{"HarvestLinks : 25 links left after the first 1000 of "
                                     "http://reader:***@www.portal.cn/world/list.htm\n"});

  testing::CaptureDiagnostics quiet;
  EXPECT_EQ(Harvest(links(kMostLinksPerPage), kFilePage, quiet).size(), kMostLinksPerPage);
  EXPECT_TRUE(quiet.Lines().empty());
}

// The directory of the long page URL is 322 bytes, too long to serve as a base, so the relative
// link is dropped. The absolute link needs no base and is still taken.
TEST(HarvestLinksTest, LongPageUrlYieldsOnlyAbsoluteLinks) {
  const std::string longUrl = "http://www.portal.cn/" + std::string(300, 'd') + "/list.htm";
  const std::string page =
      Anchor("news/1.htm", kHeadline) + Anchor("http://www.portal.cn/a/2.htm", kHeadline);
  EXPECT_EQ(Urls(Harvest(page, longUrl)), std::vector<std::string>{"http://www.portal.cn/a/2.htm"});

  // A base of 239 bytes still fits the buffer with its terminator; 240 does not.
  const std::string fits = "http://www.portal.cn/" + std::string(239 - 22, 'd') + "/x.htm";
  EXPECT_EQ(Urls(Harvest(Anchor("n/1.htm", kHeadline), fits)).size(), 1u);
  const std::string tooLong = "http://www.portal.cn/" + std::string(240 - 22, 'd') + "/x.htm";
  EXPECT_TRUE(Harvest(Anchor("n/1.htm", kHeadline), tooLong).empty());
}

// The first address stands on the page twice and is expected twice, at its own places in the
// order.
TEST(HarvestLinksTest, ListsEveryQualifyingLinkInOrder) {
  // Duplicates are the downloader's to drop: it knows what it has started.
  const std::string page = "<ul><li>" + Anchor("a/1.htm", kHeadline) + "</li><li>" +
                           Anchor("a/2.htm", kHeadline) + "</li><li>" + Anchor("a/1.htm", kHeadline) +
                           "</li></ul>";
  EXPECT_EQ(Urls(Harvest(page, kFilePage)), (std::vector<std::string>{"http://www.portal.cn/world/a/1.htm",
                                                                      "http://www.portal.cn/world/a/2.htm",
                                                                      "http://www.portal.cn/world/a/1.htm"}));
}

struct ArticleCase {
  const char* url;
  bool article;
};

class IsArticleLinkTest : public ::testing::TestWithParam<ArticleCase> {};

// Calls the check directly, without a page or an anchor around the URL.
TEST_P(IsArticleLinkTest, NamesAFileBelowTheSite) {
  EXPECT_EQ(IsArticleLink(GetParam().url), GetParam().article);
}

// The last part must contain a dot: dots in the host name or in a directory such as news.d do not
// count. Backslashes separate parts just as slashes do. The words index and default rule a URL out
// in capitals or small letters, and index does so even as part of a directory name, as in
// indexes/1.htm. An empty URL is no article.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsArticleLinkTest,
    ::testing::Values(ArticleCase{"http://www.site.cn/2005-03/01/content_12345.htm", true},
                      ArticleCase{"http://www.site.cn/a.htm", true},
                      ArticleCase{"http:\\\\www.site.cn\\a.htm", true},
                      ArticleCase{"http://www.site.cn", false}, ArticleCase{"http://www.site.cn/news", false},
                      ArticleCase{"http://www.site.cn/news.d/list", false},
                      ArticleCase{"http://www.site.cn/INDEX.htm", false},
                      ArticleCase{"http://www.site.cn/a/Default.asp", false},
                      ArticleCase{"http://www.site.cn/indexes/1.htm", false}, ArticleCase{"", false}));

}  // namespace
}  // namespace quorlane
