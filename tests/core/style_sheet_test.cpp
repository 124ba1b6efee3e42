// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/style_sheet.h"

#include <gtest/gtest.h>

#include "core/display/news_page.h"

namespace quorlane {
namespace {

TEST(StyleSheetTest, AComposedPageGetsItsSheetAndABaseAddress) {
  const std::string page =
      ComposeNewsPage("T", "/usr/bin/quorlane", "<p>x</p>", "http://h/a?b=1&c=\"2\"", {});
  const std::string alone = StandAlonePage(page, "http://h/a?b=1&c=\"2\"");
  EXPECT_EQ(alone.find("res://"), std::string::npos);
  // The policy stays first in the head; the base follows it.
  EXPECT_EQ(alone.find("<head><meta http-equiv=\"Content-Security-Policy\""), alone.find("<head>"));
  EXPECT_NE(
      alone.find("\"><base href=\"http://h/a?b=1&amp;c=&quot;2&quot;\"><meta http-equiv=\"Content-Type\""),
      std::string::npos);
  EXPECT_NE(alone.find("<style type=\"text/css\">" + NewsStyleSheet() + "</style>"), std::string::npos);
  EXPECT_NE(alone.find("<div class=\"news_description\"><p>x</p></div>"), std::string::npos);

  // A stored whole document has no import of ours and stays as it is.
  const std::string whole = "<html><head><style>@import url(x.css);</style></head><body>y</body></html>";
  EXPECT_EQ(StandAlonePage(whole, "http://h/"), whole);
}

}  // namespace
}  // namespace quorlane
