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
      {"&amp;lt;", "&lt;"},
      {"&#20013;&#x6587;&#X56FD;", "中文国"},
      {"&ldquo;引号&rdquo;&mdash;&hellip;", "“引号”—…"},
      {"a&#10;b", "a b"},
      // What names no character GB2312 has stays as it is written.
      {"&#128512;笑", "&#128512;笑"},
      {"&unknown; AT&T &amp", "&unknown; AT&T &amp"},
      {"&#0; &#xD800; &#x110000; &#; &#x; &#12a;", "&#0; &#xD800; &#x110000; &#; &#x; &#12a;"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleText(Utf8ToGb(c.title)), Utf8ToGb(c.text)) << c.title;
}

}  // namespace
}  // namespace quorlane
