// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/match_expression.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quorlane {
namespace {

TEST(MatchExpressionTest, QuotesEveryRunAsText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"北京", "\"北京\""},
      {"煤", "\"煤\"*"},
      {"北京 大学生", "\"北京\" \"大学生\""},
      {"iPhone手机", "\"iphone\" \"手机\""},
      {"Ｃｈｉｎａ　经济", "\"china\" \"经济\""},
      {"a OR b NOT c", "\"a\" \"or\" \"b\" \"not\" \"c\""},
      {"\"北京\" AND NEAR(煤炭 石油)", "\"北京\" \"and\" \"near\" \"煤炭\" \"石油\""},
      {"title:经济 -中 ^abc* {x y}", "\"title\" \"经济\" \"中\"* \"abc\" \"x\" \"y\""},
      {"&#x7164;&#28845;", "\"煤炭\""},
      {"\"\" *** () :", ""},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(MatchExpression(input), expected) << input;
}

}  // namespace
}  // namespace quorlane
