// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/gb_like.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "store/statements.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Checks the pattern match that works on GB-encoded bytes, first directly and then through the
// news list search. Patterns and texts are converted from UTF-8 beforehand, and a two-byte
// character counts as one: "%比_" matches "足球比赛" because the underscore takes both bytes of the
// last character. The store test feeds GB titles and a GB search text through SelectNewsList to
// show that the list uses the same match.
TEST(GbLikeTest, MatchesGb2312CharactersWholeAndAsciiWithoutCase) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"%球%", "足球比赛", true},
      {"%球%", "北京新闻", false},  // both of lead byte 0xC0 or more
      {"%赛", "足球比赛", true},
      {"足%", "足球比赛", true},
      {"%比_", "足球比赛", true},
      {"_球__", "足球比赛", true},
      {"___", "足球比赛", false},
      {"%it's%", "IT'S NEWS", true},
      {"100%sure", "100 sure", true},
      {"%", "", true},
      {"_", "", false},
      {"a%b%c", "axxbyyc", true},
      {"a%b%c", "axxbyy", false},
      {"%%", "x", true},
      {"%新闻%", "国际新闻报道", true},
      {"%闻新%", "国际新闻报道", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbLikeMatch(Utf8ToGb(c.pattern), Utf8ToGb(c.text)), c.match) << c.pattern << " / " << c.text;
  }
  // The second byte of a character never starts a match: B0A1 B0A1 holds no A1B0.
  EXPECT_FALSE(GbLikeMatch("%\xA1\xB0%", "\xB0\xA1\xB0\xA1"));
  // The percent sign takes the first whole character and the second one matches.
  EXPECT_TRUE(GbLikeMatch("%\xB0\xA1", "\xB0\xA1\xB0\xA1"));
  EXPECT_FALSE(GbLikeMatch("\xB0", "\xB0\xA1"));  // half a character is no character
}

class GbLikeStoreTest : public testing::StoreFixture {};

TEST_F(GbLikeStoreTest, TheNewsListSearchUsesIt) {
  int item = 0;
  for (const char* title : {"足球比赛", "北京新闻"}) {
    // Each title gets its own url, since a second item under a stored url would be refused.
    const std::string url = "http://n/" + std::to_string(++item);
    EXPECT_TRUE(StoreNewsItemRow(news, locks.database,
                                 {Utf8ToGb(title), url, "2005-03-01 10:00:00", "http://n/", "c"}));
  }
  std::vector<std::string> found;
  // The bare character finds a title that has it in the middle, so callers add no wildcards
  // themselves.
  const std::string search = Utf8ToGb("球");
  CLockGuard guard(locks.database);
  SelectNewsList(guard, news, {"2005-01-01 00:00:00", search, std::nullopt}, [&](const NewsListRow& row) {
    found.emplace_back(row.title);
    return true;
  });
  EXPECT_EQ(found, std::vector<std::string>{Utf8ToGb("足球比赛")});
}

}  // namespace
}  // namespace quorlane
