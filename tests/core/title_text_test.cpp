// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/title_text.h"

#include <gtest/gtest.h>

#include "base/codepage.h"

namespace quorlane {
namespace {

TEST(TitleTextTest, MarkupGoesReferencesAreDecodedAndTheRestStays) {
  struct Case {
    const char* title;  // UTF-8 here, GB2312 in and out
    const char* text;
  };
  const Case cases[] = {
      // Every tag goes, not only the first.
      {"<b>独家</b>：新闻", "独家：新闻"},
      {"<a href='http://x/?a=1&b=2'>链接</a> 文字", "链接 文字"},
      {"上<br/>下", "上下"},
      {"<b></b>", ""},
      {"a<!-- c > d -->b", "ab"},
      {"<?xml x?>t", "t"},
      // A "<" that opens no tag is text, as is one whose tag never ends.
      {"x < y", "x < y"},
      {"1<2 and 3>2", "1<2 and 3>2"},
      {"no > tag < here", "no > tag < here"},
      {"<unclosed", "<unclosed"},
      {"<", "<"},
      // White space as a browser shows a line.
      {"  第一行\n\t第二行  ", "第一行 第二行"},
      {"a <b> b", "a b"},
      // References, decoded once; a reference ends at its semicolon.
      {"a&nbsp;&nbsp;b", "a  b"},
      {"&quot;q&quot; &apos;s&apos;", "\"q\" 's'"},
      {"&lt;b&gt;粗&lt;/b&gt;", "<b>粗</b>"},
      {"&#20013;&#x6587;&#X56FD;", "中文国"},
      {"&ldquo;引号&rdquo;&mdash;&hellip;", "“引号”—…"},
      {"a&#10;b&#9;c", "a b c"},
      {"&#22283;&#x570B;", "國國"},  // Traditional characters that code page 936 holds
      // What names no character GB2312 has stays as it is written, for the front ends.
      {"&#128512;笑", "&#128512;笑"},
      {"&#x282E2; &copy;", "&#x282E2; &copy;"},
      {"&unknown; AT&T &amp", "&unknown; AT&T &amp"},
      {"&#0; &#1; &#13; &#127; &#xD800; &#x110000; &#; &#x; &#12a;",
       "&#0; &#1; &#13; &#127; &#xD800; &#x110000; &#; &#x; &#12a;"},
      // An "&" that is text stays text where it would now open a reference.
      {"&amp;lt;", "&amp;lt;"},
      {"&amp;#128512; &#38;#20013;", "&amp;#128512; &amp;#20013;"},
      {"&#12<b>8512;", "&amp;#128512;"},  // a tag parts a reference
      {"&amp; &amp;amp;", "& &amp;amp;"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleText(Utf8ToGb(c.title)), Utf8ToGb(c.text)) << c.title;
}

// A cell, a name or a status text as the front ends show it: the titles above end as a browser
// shows them, whatever character a reference names.
TEST(TitleTextTest, ShownTextDecodesEveryReferenceOnce) {
  struct Case {
    const char* title;  // UTF-8 here, GB2312 for TitleText
    const char* shown;  // UTF-8
  };
  const Case cases[] = {
      {"国家新闻", "国家新闻"},
      {"搭&#x282E2;上樓", "搭\xF0\xA8\x8B\xA2上樓"},  // a Traditional character beyond code page 936
      {"笑&#x1F600;&#128512;", "笑\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"&#3588;&#1488; &copy; &trade;", "ค\xD7\x90 © ™"},  // other scripts and symbols
      {"&#0;&#1;&#xDFFF;&#1114112;&#12a;", "&#0;&#1;&#xDFFF;&#1114112;&#12a;"},
      {"&#12<b>8512;", "&#128512;"},
      {"&amp;#128512;", "&#128512;"},
      {"&amp;amp;", "&amp;"},
      {"AT&T &amp", "AT&T &amp"},
      {"&lt;b&gt;粗", "<b>粗"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownText(TitleText(Utf8ToGb(c.title))), c.shown) << c.title;
  // A text that no title rule touched: tab and newline are characters like any other.
  EXPECT_EQ(ShownText("a&#9;b&#10;c&#13;"), "a\tb\nc&#13;");
}

TEST(TitleTextTest, KeptTextWritesWhatGb2312LacksAsReferences) {
  EXPECT_EQ(KeptText("国家 & 國"), Utf8ToGb("国家 & 國"));
  EXPECT_EQ(KeptText("搭\xF0\xA8\x8B\xA2 \xF0\x9F\x98\x80"), Utf8ToGb("搭") + "&#164578; &#128512;");
  EXPECT_EQ(ShownText(KeptText("ค\xF0\x9F\x98\x80")), "ค\xF0\x9F\x98\x80");
  EXPECT_EQ(KeptText("ab\xFF"
                     "cd"),
            "ab");  // an invalid sequence ends the text
}

}  // namespace
}  // namespace quorlane
