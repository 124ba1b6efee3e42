// SPDX-License-Identifier: GPL-3.0-or-later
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
  // Markers that start with a letter or with another byte, at the very end, after near misses.
  EXPECT_EQ(FindNoCase("<rs <rS\t", "<rs\t"), 4u);
  EXPECT_EQ(FindNoCase("rdfRDF:rdF", "rdf:rdf"), 3u);
  EXPECT_EQ(FindNoCase("\xC1<feeD", "<FEED"), 1u);
  EXPECT_EQ(FindNoCase("<feed", "<feed", 1), std::string_view::npos);
  EXPECT_EQ(FindNoCase("<feed", "<feed", 9), std::string_view::npos);
  EXPECT_EQ(FindNoCase(std::string_view("a\0<?XML", 7), "<?xml"), 2u);
  EXPECT_EQ(FindNoCase("x:rdf rdf:RDF", "rdf:rdf"), 6u);
  EXPECT_EQ(FindNoCase("rdf:rd", "rdf:rdf"), std::string_view::npos);
  EXPECT_EQ(FindNoCase("abc", "ABC"), 0u);
  EXPECT_TRUE(EqualsNoCase("xmlUrl", "XMLURL"));
  EXPECT_FALSE(EqualsNoCase("xmlUrl", "xmlUr"));
  EXPECT_EQ(AsciiLowercase("RSS \xC1"), "rss \xC1");
}

// Every white space byte goes from both ends (a headline's vertical tab as well as a URL's line
// end); inside the text and above ASCII nothing is touched.
TEST(AsciiTest, TrimsWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(TrimmedWhiteSpace(" \t\r\n\v\f\xA1\xA1 x \xA1\xA1\f\v\n"), "\xA1\xA1 x \xA1\xA1");
  EXPECT_EQ(TrimmedWhiteSpace(" \v "), "");
  EXPECT_EQ(TrimmedWhiteSpace("a\vb"), "a\vb");
}

}  // namespace
}  // namespace quorlane
