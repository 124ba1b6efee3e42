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
#include <string>
#include <vector>

#include "news_writer.h"
#include "search/fts5_tokenizer.h"
#include "search/match_expression.h"
#include "search/search_index.h"
#include "store/database.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

constexpr int kItems = 1000000;
constexpr int kBatch = 1000;
constexpr const char* kWord = kBenchWord;
constexpr const char* kPhrase = kBenchPhrase;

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
