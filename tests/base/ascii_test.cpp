#include "base/ascii.h"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(AsciiTest, IgnoresCaseOfAsciiLettersOnly) {
  EXPECT_TRUE(MatchesNoCase("x<TaBlE", 1, "<table"));
  EXPECT_FALSE(MatchesNoCase("\xC1", 0, "\xE1"));     // no case folding above ASCII
  EXPECT_FALSE(MatchesNoCase("<tabl", 0, "<table"));  // cut at the end of the text
  EXPECT_FALSE(MatchesNoCase("<a", 3, "<a"));
  EXPECT_EQ(FindNoCase("ab<BODY><body", "<body"), 2u);
  EXPECT_EQ(FindNoCase("ab<BODY><body", "<body", 3), 8u);
  EXPECT_EQ(FindNoCase("ab", "<body"), std::string_view::npos);
  EXPECT_TRUE(EqualsNoCase("xmlUrl", "XMLURL"));
  EXPECT_FALSE(EqualsNoCase("xmlUrl", "xmlUr"));
  EXPECT_EQ(AsciiLowercase("RSS \xC1"), "rss \xC1");
}

}  // namespace
}  // namespace quorlane
