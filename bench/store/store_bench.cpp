// SPDX-License-Identifier: GPL-3.0-or-later
// Storing news items one by one as the item store does, and listing them as the list loader does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/locks.h"
#include "store/database.h"
#include "store/statements.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

constexpr int kItems = 100000;
constexpr int kSlice = 10000;
constexpr time_t kFirstPubtime = 1104537600;  // 2005-01-01 00:00:00 UTC
constexpr int kSecondsApart = 350;            // 100,000 items span about 405 days

std::string Timestamp(time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

// Stores items [from, to) as the item store does, through the check-before-insert.
void StoreItems(Ovalith::Database& news, DatabaseLock& lock, int from, int to) {
  const std::string content(600, 'c');
  for (int i = from; i < to; ++i) {
    const std::string url = "http://news.example.com/2005/item-" + std::to_string(i) + ".html";
    const std::string title = "Headline number " + std::to_string(i);
    const std::string pubtime = Timestamp(kFirstPubtime + static_cast<time_t>(i) * kSecondsApart);
    // False for an item stored already, which the duplicate pass measures.
    (void)StoreNewsItemRow(news, lock, url, [&] {
      return NewNewsItem{title, url, pubtime, "http://news.example.com/rss.xml", content};
    });
  }
}

// A fresh news database with its tables, in a temporary folder.
struct NewsStore {
  NewsStore() {
    news.Open(dir.File("webhtml.ncx"));
    EnsureNewsTables(CLockGuard(lock), news);
  }
  testing::TempDir dir;
  DatabaseLock lock;
  Ovalith::Database news;
};

double ItemsPerSecond(Ovalith::Database& news, DatabaseLock& lock, int from, int to) {
  const auto start = std::chrono::steady_clock::now();
  StoreItems(news, lock, from, to);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return (to - from) / elapsed.count();
}

void BM_StoreNewsItems(benchmark::State& state) {
  for (auto _ : state) {
    NewsStore store;
    Ovalith::Database& news = store.news;
    DatabaseLock& lock = store.lock;
    const double first = ItemsPerSecond(news, lock, 0, kSlice);
    StoreItems(news, lock, kSlice, kItems - kSlice);
    const double last = ItemsPerSecond(news, lock, kItems - kSlice, kItems);
    state.counters["first_10k_items_per_s"] = first;
    state.counters["last_10k_items_per_s"] = last;
    state.counters["last_to_first"] = last / first;
  }
}
BENCHMARK(BM_StoreNewsItems)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Fills the table with count items in one statement; filling is not what is measured.
void FillItems(Ovalith::Database& news, int count) {
  const std::string total = std::to_string(count);
  news.Executor().Execute("begin");
  news.Executor().Execute(
      "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < cast(? as integer)) "
      "insert into news_cont (title, url, pubtime, source, content, readflag) "
      "select 'Headline number ' || i, 'http://news.example.com/2005/item-' || i || '.html', "
      "strftime('%Y-%m-%d %H:%M:%S', 1104537600 + i * 350, 'unixepoch'), "
      "'http://news.example.com/rss.xml', substr(hex(zeroblob(300)), 1, 600), 'N' from n",
      {total});
  news.Executor().Execute("commit");
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU per item of storing items the way a refresh does: one by one, committed 1,000 at a time,
// over a table that already holds state.range(0) items; then the same items again, which are
// all duplicates.
void BM_StoreCpuPerItem(benchmark::State& state) {
  constexpr int kMeasured = 10000;
  constexpr int kBatch = 1000;
  const auto stored = static_cast<int>(state.range(0));
  for (auto _ : state) {
    NewsStore store;
    Ovalith::Database& news = store.news;
    DatabaseLock& lock = store.lock;
    if (stored > 0) FillItems(news, stored);
    const auto storeBatches = [&] {
      const double start = ThreadCpuSeconds();
      for (int from = stored; from < stored + kMeasured; from += kBatch) {
        BeginTransaction(CLockGuard(lock), news);
        StoreItems(news, lock, from, from + kBatch);
        CommitTransaction(CLockGuard(lock), news);
      }
      return (ThreadCpuSeconds() - start) / kMeasured * 1e6;
    };
    state.counters["new_cpu_us_per_item"] = storeBatches();
    state.counters["duplicate_cpu_us_per_item"] = storeBatches();
  }
}
BENCHMARK(BM_StoreCpuPerItem)->Arg(0)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_NewsListOneYear(benchmark::State& state) {
  NewsStore store;
  Ovalith::Database& news = store.news;
  DatabaseLock& lock = store.lock;
  news.Executor().Execute("begin");  // filling the table is not what is measured
  StoreItems(news, lock, 0, kItems);
  news.Executor().Execute("commit");
  const time_t newest = kFirstPubtime + static_cast<time_t>(kItems - 1) * kSecondsApart;
  const std::string cutoff = Timestamp(newest - static_cast<time_t>(365) * 24 * 3600);
  int64_t listed = 0;
  for (auto _ : state) {
    CLockGuard guard(lock);
    listed = 0;
    SelectNewsList(guard, news, {cutoff, {}, {}}, [&](const NewsListRow& row) {
      benchmark::DoNotOptimize(row.title.data());
      ++listed;
      return true;
    });
  }
  state.counters["rows_listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_NewsListOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
