// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/html2text.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;
using testing::Repeat;

// A tag longer than the half window, so text on its far side does not count near it.
const std::string kLongTag = "<div class=\"" + std::string(90, 'c') + "\">";

std::string Navigation() {
  std::string nav = "<table><tr>";
  for (int i = 0; i < 8; ++i)
    nav += "<td><a href=\"http://www.site.cn/channel/n" + std::to_string(i) + ".htm\">" + Gb("栏目") +
           "</a></td>";
  return nav + "</tr></table>";
}

std::string Footer() {
  return "<div><a href=\"about.htm\">" + Gb("关于我们") + "</a> | <a href=\"ad.htm\">" + Gb("广告服务") +
         "</a></div>";
}

// A portal article: navigation, the paragraph framed by long markup, a footer of links.
std::string Article(const std::string& paragraph) {
  return "<html><head><title>" + Gb("网页标题") + "</title></head><body><br>" + Navigation() + " " +
         kLongTag + " " + kLongTag + "<div>" + paragraph + "</div> " + kLongTag + " " + kLongTag + Footer() +
         "</body></html>";
}

// Chinese text of the given byte length with an ASCII blank after every fifth character.
std::string Chinese(size_t bytes) {
  const std::string pattern = Gb("北京今天下") + " " + Gb("雪了很大啊") + " ";
  std::string out;
  while (out.size() < bytes) out += pattern;
  return out;
}

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

struct Extracted {
  std::string text;
  testing::CaptureDiagnostics sink;
};

Extracted Extract(const std::string& page, const Html2TextOptions& options = {}) {
  Extracted out;
  html2text(page, out.text, out.sink, options);
  return out;
}

TEST(Html2TextTest, GivesTheParagraphWithoutBlanks) {
  const std::string paragraph = Chinese(400);
  const Extracted got = Extract(Article(paragraph));
  EXPECT_EQ(got.text, WithoutBlanks(paragraph));
  EXPECT_TRUE(got.sink.Has("html2text : Done.\n"));
  EXPECT_FALSE(got.sink.Has("html2text : html charset is not gb2312\n"));
}

TEST(Html2TextTest, TooLittleTextGivesNothing) { EXPECT_EQ(Extract(Article(Chinese(200))).text, ""); }

TEST(Html2TextTest, ScriptsCommentsEntitiesAndTextBeforeTheBodyStayOut) {
  const std::string paragraph = Chinese(150) + "<script>var s='" + Gb("脚本文字") + "';</script>" +
                                Chinese(100) + "<!-- " + Gb("注释文字") + " -->" + Chinese(100) + "&nbsp;" +
                                Chinese(50) + "&quot;" + Chinese(100);
  const std::string text = Extract(Article(paragraph)).text;
  ASSERT_FALSE(text.empty());
  for (const std::string& absent : {Gb("脚本文字"), Gb("注释文字"), Gb("网页标题"), std::string("nbsp"),
                                    std::string("quot"), std::string(" ")}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << GbToUtf8(absent);
  }
}

TEST(Html2TextTest, OnlyPlainBreakAndParagraphEndInsertLineFeeds) {
  const std::string broken = Chinese(200) + "<BR>" + Chinese(200);
  const std::string text = Extract(Article(broken)).text;
  EXPECT_NE(text.find("\n" + Gb("北京")), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);

  const std::string others =
      Chinese(100) + "<br/>" + Chinese(100) + "<br >" + Chinese(100) + "<p>" + Chinese(100);
  const std::string plain = Extract(Article(others)).text;
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.find('\n'), std::string::npos);
}

TEST(Html2TextTest, BlockAtTheFirstCollectedCharacterEndsWithNothing) {
  const std::string page = "<html><body><div>" + Chinese(400) + "</div> " + kLongTag + " " + kLongTag +
                           Footer() + "</body></html>";
  EXPECT_EQ(Extract(page).text, "");
}

TEST(Html2TextTest, PagesWithoutBodyOrMarkupGiveNothing) {
  const Extracted noBody = Extract("<html><div>" + Chinese(600) + "</div></html>");
  EXPECT_EQ(noBody.text, "");
  EXPECT_FALSE(noBody.sink.Has("html2text : html charset is not gb2312\n"));

  // Bare text never enters the body, and bytes before the body count as markup seen.
  EXPECT_EQ(Extract(Chinese(600)).text, "");

  const Extracted empty = Extract("");
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.sink.Has("html2text : html charset is not gb2312\n"));
  EXPECT_TRUE(empty.sink.Has("html2text : Done.\n"));
}

TEST(Html2TextTest, NegativeVerbosityWritesNothing) {
  Html2TextOptions quiet;
  quiet.verbosity = -1;
  EXPECT_TRUE(Extract(Chinese(600), quiet).sink.Lines().empty());
}

TEST(Html2TextTest, WithoutMemoryGivesNothingAndSaysSo) {
  testing::CaptureDiagnostics sink;
  testing::NoMemory none;
  std::string text = "stale";
  const std::string page = Article(Chinese(400));
  EXPECT_EQ(html2text(page, text, sink, {}, &none), 0);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(sink.Has("cc_malloc: could not allocate " + std::to_string(page.size() + 32) + " bytes\n"));
}

}  // namespace
}  // namespace quorlane
