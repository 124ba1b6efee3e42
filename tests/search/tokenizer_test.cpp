// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// The tokens' texts, joined by '|'.
std::string Tokens(std::string_view text, TokenizeMode mode) {
  std::string joined;
  Tokenize(text, mode, [&](const Token& token) {
    if (!joined.empty()) joined += '|';
    joined += token.text;
    return 0;
  });
  return joined;
}

struct Case {
  const char* name;
  std::string text;
  const char* document;
  const char* query;
};

TEST(TokenizerTest, TokensInBothModes) {
  const std::vector<Case> cases = {
      {"one ideograph", "煤", "煤", "煤"},
      {"two ideographs", "北京", "北京|京", "北京"},
      {"a longer run", "中华人民", "中华|华人|人民|民", "中华|华人|人民"},
      {"punctuation ends runs", "北京，上海。天津", "北京|京|上海|海|天津|津", "北京|上海|天津"},
      {"words and digits", "Hello World 2024年GDP", "hello|world|2024|年|gdp", "hello|world|2024|年|gdp"},
      {"digits next to letters stay one word", "MP3 h264", "mp3|h264", "mp3|h264"},
      {"full-width letters and digits", "ＧＤＰ增长５％", "gdp|增长|长|5", "gdp|增长|5"},
      {"ideographic space separates", "经济\u3000发展", "经济|济|发展|展", "经济|发展"},
      {"Latin-1 and Extended-A fold", "ÉCOLE Ŝtraße ŁÓDŹ İstanbul", "école|ŝtraße|łódź|istanbul",
       "école|ŝtraße|łódź|istanbul"},
      {"Greek and Cyrillic fold", "ΑΘΗΝΑ Москва", "αθηνα|москва", "αθηνα|москва"},
      {"decimal and hex references", "&#20013;&#x56FD;&#X4eBA;", "中国|国人|人", "中国|国人"},
      {"a reference inside a word", "caf&#233;", "café", "café"},
      {"broken references are text", "&#;&#x;&#12a;&#99999999;&#xD800;", "x|12a|99999999|xd800",
       "x|12a|99999999|xd800"},
      {"extension A, B and compatibility ideographs", "\u3400\U00020000\uF900",
       "\u3400\U00020000|\U00020000\uF900|\uF900", "\u3400\U00020000|\U00020000\uF900"},
      {"kana and hangul run as ideographs", "ニュース 뉴스", "ニュ|ュー|ース|ス|뉴스|스",
       "ニュ|ュー|ース|뉴스"},
      {"invalid UTF-8 is skipped",
       "北\xFF京\xE4\xB8 a\xC0\xAF"
       "b\xED\xA0\x80"
       "c",
       "北|京|a|b|c", "北|京|a|b|c"},
      {"each pictograph is a word of its own", "好消息😀😀 ok👍", "好消|消息|息|😀|😀|ok|👍", "好消|消息|😀|😀|ok|👍"},
      {"a pictograph as a reference", "&#128512;&#x2600;", "😀|☀", "😀|☀"},
      {"only separators", " ,.!?—…「」\t\n", "", ""},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.text, TokenizeMode::kDocument), c.document) << c.name;
    EXPECT_EQ(Tokens(c.text, TokenizeMode::kQuery), c.query) << c.name;
  }
}

// Snippets mark what the offsets cover, so each token covers exactly its source bytes,
// references and full-width forms included.
TEST(TokenizerTest, TokensCoverTheirSourceBytes) {
  const std::string text = "a&#x4E2D;国 Ｂ";
  std::vector<std::string> covered;
  Tokenize(text, TokenizeMode::kDocument, [&](const Token& token) {
    covered.push_back(text.substr(token.sourceStart, token.sourceEnd - token.sourceStart));
    return 0;
  });
  EXPECT_EQ(covered, (std::vector<std::string>{"a", "&#x4E2D;国", "国", "Ｂ"}));
}

TEST(TokenizerTest, StopsWhenTheCallbackAsks) {
  int calls = 0;
  EXPECT_EQ(
      Tokenize("一二三 four", TokenizeMode::kDocument, [&](const Token&) { return ++calls == 2 ? 7 : 0; }),
      7);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quorlane
