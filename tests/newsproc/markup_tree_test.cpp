// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/markup_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;

// Each element as "tag-index:parent-index:text" for a compact comparison.
std::vector<std::string> Shape(const std::vector<MarkupElement>& elements) {
  std::vector<std::string> shape;
  for (const MarkupElement& e : elements) {
    // Parent is an index into this same list, -1 for an element with none, so a wrong nesting
    // shows up as a changed number.
    shape.push_back(std::to_string(static_cast<int>(e.tag)) + ":" + std::to_string(e.parent) + ":" +
                    std::to_string(e.text));
  }
  return shape;
}

// Elements are expected in the order of their opening tags. In the first case the second div
// closes the open p, so its parent is 0 and not 1, and the outer div counts the text of both: 2 +
// 2 = 4.
TEST(MarkupTreeTest, ClosesElementsAsHtmlDoes) {
  struct Case {
    const char* name;
    std::string html;
    std::vector<MarkupElement> expected;  // tag, parent and text are compared
  };
  auto e = [](Tag tag, int32_t parent, int64_t text) {
    MarkupElement element;
    element.tag = tag;
    element.parent = parent;
    element.text = text;
    return element;
  };
  // In the table case the second row is element 4, after the table, the first row and its two
  // cells, so the last cell names 4 as its parent. White space is not counted: "a < b" gives 3.
  const Case cases[] = {
      {"a block ends an open paragraph",
       "<div><p>ab<div>cd</div></div>",
       {e(Tag::kDiv, -1, 4), e(Tag::kP, 0, 2), e(Tag::kDiv, 0, 2)}},
      {"list items end each other",
       "<ul><li>a<li>b</ul>",
       {e(Tag::kUl, -1, 2), e(Tag::kLi, 0, 1), e(Tag::kLi, 0, 1)}},
      {"cells end each other, rows too",
       "<table><tr><td>a<td>b<tr><td>c</table>",
       {e(Tag::kTable, -1, 3), e(Tag::kTr, 0, 2), e(Tag::kTd, 1, 1), e(Tag::kTd, 1, 1), e(Tag::kTr, 0, 1),
        e(Tag::kTd, 4, 1)}},
      {"an end tag closes what is open inside it",
       "<div><span><b>ab</div>c",
       {e(Tag::kDiv, -1, 2), e(Tag::kInline, 0, 2), e(Tag::kInline, 1, 2)}},
      {"a stray end tag is ignored", "<div>a</span>b</div>", {e(Tag::kDiv, -1, 2)}},
      {"void and self-closed elements hold nothing",
       "<p>a<br>b<img src=x><x-icon/>c</p>",
       {e(Tag::kP, -1, 3), e(Tag::kOther, 0, 0), e(Tag::kOther, 0, 0), e(Tag::kOther, 0, 0)}},
      {"scripts, styles and comments are no text",
       "<div>a<script>if (a<b) x='</div>'</script><!-- c -->b</div>",
       {e(Tag::kDiv, -1, 2), e(Tag::kOther, 0, 0)}},
      {"a quoted > stays in its tag", "<div title=\"a>b\">c</div>", {e(Tag::kDiv, -1, 1)}},
      {"a < that opens no tag is text", "<p>a < b</p>", {e(Tag::kP, -1, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides pass through Shape, which leaves the offsets and the other counts out of the
    // comparison.
    EXPECT_EQ(Shape(ReadElements(c.html)), Shape(c.expected));
  }
}

TEST(MarkupTreeTest, CountsVisibleTextLinksAndOwnLines) {
  const std::string html = "<div>" + Gb("北京，") + "&nbsp;x &amp; <a href=1>link</a><p>para, two.</p></div>";
  const std::vector<MarkupElement> elements = ReadElements(html);
  ASSERT_EQ(elements.size(), 3u);
  const MarkupElement& div = elements[0];
  // Two characters and a comma of two bytes each, "x", "&amp;" as one byte, "link", then the
  // paragraph's "para,two.".
  EXPECT_EQ(div.text, 6 + 1 + 1 + 4 + 9);
  EXPECT_EQ(div.linkText, 4);
  // Own text takes in the inline link's 4 bytes but not the paragraph's 9, which belong to the p;
  // text above counts both.
  EXPECT_EQ(div.ownText, 6 + 1 + 1 + 4);
  EXPECT_EQ(div.ownLinkText, 4);
  EXPECT_EQ(div.ownCommas, 1);
  // Two are expected although "para, two." has one comma: its only other punctuation is the full
  // stop.
  EXPECT_EQ(elements[2].ownCommas, 2);
  // start and end take in the element's tags, contentStart and contentEnd only what lies between
  // them; both ends are exclusive, so a difference is a length.
  EXPECT_EQ(html.substr(elements[1].start, elements[1].end - elements[1].start), "<a href=1>link</a>");
  EXPECT_EQ(html.substr(elements[2].contentStart, elements[2].contentEnd - elements[2].contentStart),
            "para, two.");
}

// Neither element has an end tag, so the end of the input closes both.
TEST(MarkupTreeTest, AnOpenElementEndsWithTheText) {
  const std::string html = "<body><div>text";
  const std::vector<MarkupElement> elements = ReadElements(html);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].end, html.size());
  EXPECT_EQ(elements[1].contentEnd, html.size());
}

}  // namespace
}  // namespace quorlane
