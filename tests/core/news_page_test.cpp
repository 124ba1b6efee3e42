// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/news_page.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "feeds/charset.h"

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
  // The title attribute stands inside a tag and the letter a is plain ASCII, so both are left out;
  // the text on either side is joined without a gap.
  EXPECT_EQ(HighBytesOutsideTags(gb), Utf8ToGb("新闻中"));
  EXPECT_EQ(HighBytesOutsideTags(std::string("\x80\x81")), "\x81");  // 0x80 is not above 128
}

TEST(NewsPageTest, AConvertedPageIsAWholeGb2312DocumentWithItsTextOnTheSide) {
  // The input declares UTF-8 and must come out declaring gb2312, since its bytes have changed. The
  // emoji has no place in that code page and adds nothing to the extracted text. The words of the
  // title element count as text, those of the title attribute do not.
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
      "<html><head><meta http-equiv=\"Content-Security-Policy\"",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
      "<title>T&lt;i&gt;1&lt;/i&gt;</title>",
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
    // Each search starts where the previous part was found, so a part that stands too early in the
    // page is missed and fails the test.
    const size_t found = page.find(part, at);
    ASSERT_NE(found, std::string::npos) << part;
    at = found;
  }
  EXPECT_NE(page.find("value=\"" + Utf8ToGb("搜索") + "\""), std::string::npos);
  // The whole template is one line; a line break could come only from the title, the body or the
  // settings.
  EXPECT_EQ(page.find('\n'), std::string::npos);
}

TEST(NewsPageTest, AddressSettingsAndTitleCannotBreakOutOfTheirPlaces) {
  // The leading quote would end an attribute value and start a new attribute if it were copied as
  // it stands.
  const std::string attack = "\" onmouseover=\"alert(1)\" x=\"";
  const std::string url = "http://n/d.htm" + attack;
  // Each setting carries the characters that would end its place in the page: quotes for
  // attributes, and a comment end in the name, which is also written inside HTML comments.
  const SearchService search{"http://s/act" + attack,
                             "http://s/'><script>",
                             "http://s/l.gif\"",
                             "S --><script>x()</script><!-- ",
                             "pub&1",
                             "\"><b>"};
  // The title goes to two places under two rules: the title element gets it as escaped text, the
  // header keeps its markup.
  const std::string title = Utf8ToGb("标题") + "</title><script>x()</script>&amp;";
  const std::string page = ComposeNewsPage(title, "/usr/bin/quorlane", "<p>c</p>", url, search);
  const std::string escapedUrl = "http://n/d.htm&quot; onmouseover=&quot;alert(1)&quot; x=&quot;";
  EXPECT_NE(page.find("<a href=\"" + escapedUrl + "\">" + escapedUrl + "</a>"), std::string::npos);
  // An entity already in the title is kept: &amp; does not become &amp;amp;.
  EXPECT_NE(
      page.find("<title>" + Utf8ToGb("标题") + "&lt;/title&gt;&lt;script&gt;x()&lt;/script&gt;&amp;</title>"),
      std::string::npos);
  EXPECT_NE(page.find("<h1>" + title + "</h1>"), std::string::npos);  // the header keeps its markup
  EXPECT_NE(page.find("value=\"pub&amp;1\""), std::string::npos);
  EXPECT_NE(page.find("value=\"&quot;&gt;&lt;b&gt;\""), std::string::npos);
  // The > of the comment end is escaped, so the name stays inside its comment.
  EXPECT_NE(page.find("<!-- S --&gt;&lt;script&gt;x()&lt;/script&gt;&lt;!--  -->"), std::string::npos);
  // The only script tag is the one the header shows as it stands.
  EXPECT_EQ(page.substr(0, page.find("<h1>")).find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<script>", page.find("</h1>")), std::string::npos);
  // The address still contains the word, but with its quote written as &quot;, so it stays part of
  // the attribute's value.
  EXPECT_EQ(page.find("onmouseover=\""), std::string::npos);
}

TEST(NewsPageTest, EveryWrittenPageOpensWithThePolicy) {
  const std::string policy =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentSecurityPolicy) + "\">";
  // Script, frames, objects and plug-ins fall under the default; only images and styles are named.
  EXPECT_TRUE(std::string_view(kContentSecurityPolicy).starts_with("default-src 'none';"));
  struct Case {
    std::string document;
    std::string page;
  };
  const std::string frame = "<iframe src=file:///etc/passwd></iframe>";
  // The policy goes to the very front, except that a doctype keeps its place before it, because
  // browsers fall back to quirks mode when markup precedes the doctype. Blank lines before the
  // doctype stay too.
  const Case cases[] = {
      {"<html><head></head><body>" + frame + "</body></html>",
       policy + "<html><head></head><body>" + frame + "</body></html>"},
      {"\r\n<!DOCTYPE html><html><body>x</body></html>",
       "\r\n<!DOCTYPE html>" + policy + "<html><body>x</body></html>"},
      {"<title>t</title>", policy + "<title>t</title>"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithContentSecurityPolicy(c.document), c.page);
  const std::string composed = ComposeNewsPage("t", "/p", "c", "http://n/1", {});
  // In a composed page the policy follows the 12 characters of the two opening tags, ahead of
  // anything that could load.
  EXPECT_EQ(composed.find(policy), std::string("<html><head>").size());
}

// A refresh navigates even where no script runs: in every written page, wherever it stands and
// however it is spelt, it is made inert; the directives that only describe the page stay.
TEST(NewsPageTest, WrittenPagesCarryNoRefreshDirective) {
  struct Case {
    std::string markup;
    std::string written;
  };
  // A directive is made inert by renaming the attribute, with its value and the rest of the tag
  // unchanged. The cases cover other letter case and quoting, a slash between attributes, a >
  // inside a quoted value, and a second http-equiv in one tag. &#114; is the letter r, so the
  // value has to be decoded before it is compared. Other directives, the longer tag name metadata
  // and plain text outside tags must come out as they went in.
  const Case cases[] = {
      {"<meta http-equiv=refresh content=\"0;url=http://127.0.0.1:9/r\">",
       "<meta data-inert-http-equiv=refresh content=\"0;url=http://127.0.0.1:9/r\">"},
      {"<META\nHTTP-EQUIV='Refresh' CONTENT='1'>", "<META\ndata-inert-HTTP-EQUIV='Refresh' CONTENT='1'>"},
      {"<meta content=\"0;url=file:///etc/passwd\" http-equiv=\"&#114;efresh\"/>",
       "<meta content=\"0;url=file:///etc/passwd\" data-inert-http-equiv=\"&#114;efresh\"/>"},
      {"<meta/http-equiv=refresh/content=0>", "<meta/data-inert-http-equiv=refresh/content=0>"},
      {"<meta title='x>y' http-equiv = refresh>", "<meta title='x>y' data-inert-http-equiv = refresh>"},
      {"<meta http-equiv=\"content-type\" http-equiv=refresh>",
       "<meta http-equiv=\"content-type\" data-inert-http-equiv=refresh>"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"},
      {"<meta http-equiv=content-security-policy content=\"img-src 'none'\">",
       "<meta http-equiv=content-security-policy content=\"img-src 'none'\">"},
      {"<metadata http-equiv=refresh>", "<metadata http-equiv=refresh>"},
      {"<p>http-equiv=refresh</p>", "<p>http-equiv=refresh</p>"},
  };
  for (const Case& c : cases) {
    const std::string page = WithContentSecurityPolicy("<html><body>" + c.markup + "</body></html>");
    EXPECT_NE(page.find("<body>" + c.written + "</body>"), std::string::npos) << c.markup;
    // The same markup goes in as part of the title and as the body, since the template shows both
    // with their markup.
    const std::string composed = ComposeNewsPage("t" + c.markup, "/p", c.markup, "http://n/1", {});
    EXPECT_NE(composed.find("<h1>t" + c.written + "</h1>"), std::string::npos) << c.markup;
    EXPECT_NE(composed.find("\"news_description\">" + c.written + "</div>"), std::string::npos) << c.markup;
  }
  // The page's own directives stay as they are.
  const std::string composed = ComposeNewsPage("t", "/p", "c", "http://n/1", {});
  EXPECT_NE(composed.find("<head><meta http-equiv=\"Content-Security-Policy\""), std::string::npos);
  EXPECT_NE(composed.find("<meta http-equiv=\"Content-Type\""), std::string::npos);
}

// The words of a full-text search are marked in the text a reader sees, and nowhere else.
TEST(NewsPageTest, SearchWordsAreMarkedInThePagesTextOnly) {
  struct Case {
    const char* page;  // UTF-8, as the words and the marked page
    const char* words;
    const char* marked;
  };
  const Case cases[] = {
      // Chinese runs wherever the text holds them, in longer runs and in the header too.
      {"<h1>煤炭</h1><p>今年煤炭价格，煤炭。</p>", "煤炭",
       "<h1><mark>煤炭</mark></h1><p>今年<mark>煤炭</mark>价格，<mark>煤炭</mark>。</p>"},
      {"<p>煤和炭</p>", "煤", "<p><mark>煤</mark>和炭</p>"},
      {"<p>北京大学</p>", "北京 京大", "<p><mark>北京大</mark>学</p>"},  // overlapping matches are one mark
      {"<p>北京，大学</p>", "北京大学", "<p>北京，大学</p>"},  // a run does not match across a comma
      // Latin words as whole words in any letter case, full-width forms as their ASCII.
      {"<p>Coal, coals and COAL; ＣＯＡＬ.</p>", "coal",
       "<p><mark>Coal</mark>, coals and <mark>COAL</mark>; <mark>ＣＯＡＬ</mark>.</p>"},
      {"<p>coal 煤炭 2024</p>", "2024 COAL 煤炭",
       "<p><mark>coal</mark> <mark>煤炭</mark> <mark>2024</mark></p>"},
      // Tags, attributes, comments, scripts, styles, text areas stay as they are.
      {"<coal class=coal title=\"煤炭\">coal</coal>", "coal 煤炭",
       "<coal class=coal title=\"煤炭\"><mark>coal</mark></coal>"},
      {"<img alt=\"a>coal\" src='煤炭.png'>coal", "coal 煤炭",
       "<img alt=\"a>coal\" src='煤炭.png'><mark>coal</mark>"},
      {"<!-- coal --><SCRIPT>var coal;</SCRIPT><style>.coal{}</style><textarea>coal</textarea>coal", "coal",
       "<!-- coal --><SCRIPT>var "
       "coal;</SCRIPT><style>.coal{}</style><textarea>coal</textarea><mark>coal</mark>"},
      {"a < coal <b>x</b>", "coal", "a < <mark>coal</mark> <b>x</b>"},  // a '<' that opens no tag is text
      // References are read as their characters and marked whole; a named one holds no word.
      {"<p>&#29028;炭 &#x7164;&#x70AD;</p>", "煤炭",
       "<p><mark>&#29028;炭</mark> <mark>&#x7164;&#x70AD;</mark></p>"},
      {"<p>&amp;amp &nbsp;</p>", "amp nbsp", "<p>&amp;<mark>amp</mark> &nbsp;</p>"},
      // Nothing to mark: the page as it was.
      {"<p>煤炭</p>", "石油", "<p>煤炭</p>"},
      {"<p>煤炭</p>", " ，。", "<p>煤炭</p>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbToUtf8(WithMarkedWords(Utf8ToGb(c.page), Utf8ToGb(c.words))), c.marked) << c.page;
  }
}

// In a composed page the title element keeps its text, and the mark's style comes with a mark.
TEST(NewsPageTest, AMarkedComposedPageStylesItsMarks) {
  const std::string page =
      ComposeNewsPage(Utf8ToGb("煤炭新闻"), "/p", Utf8ToGb("<p>煤炭</p>"), "http://n/1", {});
  const std::string marked = GbToUtf8(WithMarkedWords(page, Utf8ToGb("煤炭")));
  EXPECT_NE(marked.find("<title>煤炭新闻</title>"), std::string::npos);
  EXPECT_NE(marked.find("<h1><mark>煤炭</mark>新闻</h1>"), std::string::npos);
  EXPECT_NE(marked.find("<p><mark>煤炭</mark></p>"), std::string::npos);
  const size_t style = marked.find("<style type=\"text/css\">mark {");
  ASSERT_NE(style, std::string::npos);
  EXPECT_EQ(marked.find("</style>", style) + 8, marked.find("</head>"));
  EXPECT_EQ(WithMarkedWords(page, Utf8ToGb("石油")), page);
}

}  // namespace
}  // namespace quorlane
