#include "core/news_page.h"

#include <gtest/gtest.h>

#include "feeds/charset.h"
#include "feeds/codepage.h"

namespace quorlane {
namespace {

TEST(NewsPageTest, WholeDocumentsAreRecognisedInAnyLetterCase) {
  EXPECT_TRUE(IsWholeHtmlDocument("<HTML><p>x"));
  EXPECT_TRUE(IsWholeHtmlDocument("text <BoDy> more"));
  EXPECT_TRUE(IsWholeHtmlDocument("<title>t</title>"));
  EXPECT_FALSE(IsWholeHtmlDocument("<html lang=zh>"));  // only the bare tags count
  EXPECT_FALSE(IsWholeHtmlDocument("<p>a fragment</p>"));
}

TEST(NewsPageTest, HighBytesOutsideTagsAreTheDoubleByteText) {
  const std::string gb = Utf8ToGb("<p title=\"标题\">新闻</p>a<b>中</b>");
  EXPECT_EQ(HighBytesOutsideTags(gb), Utf8ToGb("新闻中"));
  EXPECT_EQ(HighBytesOutsideTags(std::string("\x80\x81")), "\x81");  // 0x80 is not above 128
}

TEST(NewsPageTest, AConvertedPageIsAWholeGb2312DocumentWithItsTextOnTheSide) {
  const std::string page = PageToCodePage936(
      "<html><head><meta charset=\"utf-8\"><title>标题</title></head><body><p "
      "title=\"提示\">新闻\xF0\x9F\x98\x80</p>中"
      "</body></html>",
      "text/html");
  EXPECT_TRUE(IsWholeHtmlDocument(page));
  EXPECT_NE(page.find("<meta charset=\"gb2312\">"), std::string::npos);
  EXPECT_EQ(HighBytesOutsideTags(page), Utf8ToGb("标题新闻中"));
}

TEST(NewsPageTest, ComposedPageHasTheTemplateStructureInOrder) {
  const SearchService search{"http://s/act", "http://s/", "http://s/logo.gif", "S", "pub-1", "COF"};
  const std::string page =
      ComposeNewsPage("T<i>1</i>", "/usr/bin/quorlane", "<p>body & more</p>", "http://n/1", search);
  const char* inOrder[] = {
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
      "<title>T<i>1</i></title>",
      "<style type=\"text/css\">@import url(res:///usr/bin/quorlane/167);</style>",
      "<div class=\"news_header\"><h1>T<i>1</i></h1></div>",
      "<div class=\"news_description\"><p>body & more</p></div>",
      "<div class=\"news_url\"><a href=\"http://n/1\">http://n/1</a><br><!-- S -->",
      "<form method=\"get\" action=\"http://s/act\" target=\"_top\">",
      "<a href=\"http://s/\"><img src=\"http://s/logo.gif\" border=\"0\" alt=\"S\" align=\"middle\"></a>",
      "name=\"q\" size=\"31\" maxlength=\"255\"",
      "name=\"client\" value=\"pub-1\"",
      "name=\"cof\" value=\"COF\"",
      "name=\"hl\" value=\"zh-CN\"",
      "</form><!-- S --></div></body></html>",
  };
  size_t at = 0;
  for (const char* part : inOrder) {
    const size_t found = page.find(part, at);
    ASSERT_NE(found, std::string::npos) << part;
    at = found;
  }
  EXPECT_NE(page.find("value=\"" + Utf8ToGb("搜索") + "\""), std::string::npos);
  EXPECT_EQ(page.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace quorlane
