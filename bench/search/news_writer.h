// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic Chinese news of the search benchmarks.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// The word and the phrase that the benchmarks search for.
inline constexpr const char* kBenchWord = "北京";
inline constexpr const char* kBenchPhrase = "人民代表";
inline constexpr int kTitleWords = 6;
inline constexpr int kTextWords = 90;

// Common characters, most frequent first; words are drawn from them.
inline constexpr std::string_view kCharacters =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而"
    "方后多定"
    "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合"
    "还因由其"
    "些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结"
    "解问意建"
    "月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少"
    "图山统接"
    "知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海"
    "口东导器"
    "压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达"
    "走积示议"
    "声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音"
    "众书布复"
    "容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族"
    "维划选标"
    "写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙"
    "飞";

// Text that reads like Chinese news to the tokenizer: words of one to four characters drawn
// with Zipf's law from a fixed vocabulary, commas and full stops between them, the word and
// the phrase of the searches among the vocabulary at middling ranks.
class NewsWriter {
 public:
  NewsWriter() : random_(20240601) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < kCharacters.size(); i += 3) characters.emplace_back(kCharacters.substr(i, 3));
    std::vector<double> weights;
    for (size_t i = 0; i < characters.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<size_t> character(weights.begin(), weights.end());
    std::discrete_distribution<int> length({10, 70, 12, 8});
    constexpr int kVocabulary = 20000;
    for (int i = 0; i < kVocabulary; ++i) {
      std::string word;
      for (int n = length(random_) + 1; n > 0; --n) word += characters[character(random_)];
      vocabulary_.push_back(word);
    }
    vocabulary_[200] = kBenchWord;
    vocabulary_[300] = kBenchPhrase;
    std::vector<double> ranks;
    for (int i = 0; i < kVocabulary; ++i) ranks.push_back(1.0 / (i + 1));
    word_ = std::discrete_distribution<size_t>(ranks.begin(), ranks.end());
  }

  std::string Words(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
      text += vocabulary_[word_(random_)];
      if (i % 23 == 0) {
        text += "。";
      } else if (i % 7 == 0) {
        text += "，";
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;
  std::vector<std::string> vocabulary_;
  std::discrete_distribution<size_t> word_;
};

}  // namespace quorlane
