// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/markup_scan.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace quorlane {
namespace {

// Checks the two tag scanners on literal tags: LinkStartsAt answers for one offset in a text, and
// AttributeValue finds a value by attribute name, whatever the quoting.
TEST(MarkupScanTest, ALinkIsAnAFollowedByWhiteSpaceOrTheEndOfItsName) {
  const std::pair<std::string_view, bool> cases[] = {
      {"<a href=x>", true}, {"<A\thref=x>", true}, {"<a>", true}, {"<a/>", true},  {"<abbr>", false},
      {"<article>", false}, {"<aside>", false},    {"<a", false}, {"</a>", false}, {"<b>", false},
  };
  for (const auto& [text, link] : cases) EXPECT_EQ(LinkStartsAt(text, 0), link) << text;
  EXPECT_TRUE(LinkStartsAt("x<a href=1>", 1));
}

TEST(MarkupScanTest, AttributeValuesQuotedOrBare) {
  // data-content comes first with the value x, so matching only the tail of a name would return
  // the wrong text.
  const std::string_view tag = R"(<meta data-content="x" content='Senate adjourns' id=main class = "a b">)";
  EXPECT_EQ(AttributeValue(tag, "content"), "Senate adjourns");
  EXPECT_EQ(AttributeValue(tag, "ID"), "main");
  EXPECT_EQ(AttributeValue(tag, "class"), "a b");
  // A missing attribute reads as an empty text.
  EXPECT_EQ(AttributeValue(tag, "title"), "");
}

}  // namespace
}  // namespace quorlane
