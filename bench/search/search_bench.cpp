// SPDX-License-Identifier: GPL-3.0-or-later
// The full-text index over 1,000,000 synthetic Chinese items: the CPU each item costs to index,
// the index's size against the text, and top-100 searches for a two-character word and a
// four-character phrase, ours whole (ranking, items and snippets) beside the bare FTS5 query
// in this process and in the sqlite3 shell on the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "search/fts5_tokenizer.h"
#include "search/match_expression.h"
#include "search/search_index.h"
#include "store/database.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

constexpr int kItems = 1000000;
constexpr int kBatch = 1000;
constexpr int kTitleWords = 6;
constexpr int kTextWords = 90;
constexpr const char* kWord = "北京";
constexpr const char* kPhrase = "人民代表";

// Common characters, most frequent first; words are drawn from them.
constexpr std::string_view kCharacters =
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
    vocabulary_[200] = kWord;
    vocabulary_[300] = kPhrase;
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

std::string Timestamp(int i) {
  const time_t when = 1704067200 + static_cast<time_t>(i) * 30;  // from 2024-01-01, every 30 s
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The filled index, made by the first benchmark and searched by the others.
struct FilledIndex {
  testing::TempDir dir;
  std::string path = dir.File("search.db");
  CSearchIndex index;
  double textBytes = 0;
  double cpuSecondsPerItem = 0;
};

FilledIndex& Filled() {
  static FilledIndex filled;
  return filled;
}

void BM_IndexMillionItems(benchmark::State& state) {
  FilledIndex& filled = Filled();
  for (auto _ : state) {
    if (filled.index.Open(filled.path).state != IndexOpening::kCreated) state.SkipWithError("cannot create");
    NewsWriter writer;
    double cpu = 0;
    for (int from = 0; from < kItems; from += kBatch) {
      std::vector<std::string> texts;
      for (int i = from; i < from + kBatch; ++i) {
        texts.push_back(writer.Words(kTitleWords));
        texts.push_back(writer.Words(kTextWords));
        filled.textBytes += static_cast<double>(texts[texts.size() - 2].size() + texts.back().size());
      }
      const double start = CpuSeconds();
      CSearchBatch batch(filled.index);
      for (int i = 0; i < kBatch; ++i) {
        const std::string url = "http://news.example.com/" + std::to_string(from + i) + ".html";
        const std::string time = Timestamp(from + i);
        const SearchItem item{url, texts[2 * i], texts[2 * i + 1],
                              "channel-" + std::to_string((from + i) % 100), time};
        if (filled.index.Add(item) != SearchStatus::kOk) state.SkipWithError("add failed");
      }
      if (batch.Commit() != SearchStatus::kOk) state.SkipWithError("commit failed");
      cpu += CpuSeconds() - start;
    }
    filled.cpuSecondsPerItem = cpu / kItems;
  }
  const auto fileBytes = static_cast<double>(std::filesystem::file_size(filled.path));
  state.counters["cpu_us_per_item"] = filled.cpuSecondsPerItem * 1e6;
  state.counters["text_MB"] = filled.textBytes / 1e6;
  state.counters["index_MB"] = fileBytes / 1e6;
  state.counters["index_to_text"] = fileBytes / filled.textBytes;
}
BENCHMARK(BM_IndexMillionItems)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Our whole search: the match, ranking with the items' times, the hits' fields and snippets.
void BM_Search(benchmark::State& state, const char* query) {
  CSearchIndex& index = Filled().index;
  std::vector<SearchHit> hits;
  for (auto _ : state) {
    if (index.Search({.text = query, .limit = 100}, hits) != SearchStatus::kOk)
      state.SkipWithError("search failed");
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK_CAPTURE(BM_Search, word, kWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, phrase, kPhrase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: FTS5's own ranked query on its own connection, rowids only.
constexpr const char* kFloorSql = "select rowid from texts where texts match ?1 order by rank limit 100";

void BM_Fts5Floor(benchmark::State& state, const char* query) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(Filled().path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Ovalith::ConnectionHandle connection(raw);
  if (RegisterSearchTokenizer(raw) != SQLITE_OK) state.SkipWithError("no tokenizer");
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, kFloorSql, -1, &statement, nullptr);
  Ovalith::StatementHandle prepared(statement);
  const std::string match = MatchExpression(query);
  int rows = 0;
  for (auto _ : state) {
    sqlite3_bind_text(statement, 1, match.c_str(), -1, SQLITE_STATIC);
    rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
    sqlite3_reset(statement);
  }
  state.counters["hits"] = rows;
}
BENCHMARK_CAPTURE(BM_Fts5Floor, word, kWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Fts5Floor, phrase, kPhrase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same query in the sqlite3 shell, which loads the tokenizer as an extension: the median
// of its own ".timer" over repeated runs in one shell.
void BM_ShellFloor(benchmark::State& state, const char* query) {
  const std::string extension = QUORLANE_SEARCH_EXTENSION;
  if (!std::filesystem::exists("/usr/bin/sqlite3") || !std::filesystem::exists(extension)) {
    state.SkipWithError("no sqlite3 shell or extension");
    return;
  }
  constexpr int kRuns = 20;
  const std::string script = Filled().dir.File("shell.sql");
  // The first query, untimed, warms the file's pages as the benchmark's own first run does.
  const std::string select =
      "select rowid from texts where texts match '" + MatchExpression(query) + "' order by rank limit 100;\n";
  if (FILE* out = std::fopen(script.c_str(), "w")) {
    std::fprintf(out, ".load %s\n.output /dev/null\n%s.timer on\n", extension.c_str(), select.c_str());
    for (int i = 0; i < kRuns; ++i) std::fputs(select.c_str(), out);
    std::fclose(out);
  }
  std::vector<double> seconds;
  for (auto _ : state) {
    const std::string command = "/usr/bin/sqlite3 -bail " + Filled().path + " < " + script + " 2>&1";
    FILE* shell = popen(command.c_str(), "r");
    char line[256];
    seconds.clear();
    while (shell != nullptr && std::fgets(line, sizeof line, shell) != nullptr) {
      double real = 0;
      if (std::sscanf(line, "Run Time: real %lf", &real) == 1) seconds.push_back(real);
    }
    if (shell != nullptr) pclose(shell);
  }
  if (seconds.size() != kRuns) {
    state.SkipWithError("the shell gave no timings");
    return;
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["shell_median_ms"] = seconds[kRuns / 2] * 1e3;
}
BENCHMARK_CAPTURE(BM_ShellFloor, word, kWord)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShellFloor, phrase, kPhrase)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
