// SPDX-License-Identifier: GPL-3.0-or-later
// Announcing a list load: rows arrive newest first into a list sorted by publication time,
// as the list loader hands them over, with the load's channel paths. Reports time per load and
// the heap that the loaded list holds; with a listener, the list's events also wait in an event
// queue as they wait for the desktop's views.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

#include "core/reports/channel_tree.h"
#include "core/reports/report_event_queue.h"
#include "core/runtime/announce.h"

namespace quorlane {
namespace {

size_t HeapInUse() { return mallinfo2().uordblks; }

class QueueListener : public ReportListener {
 public:
  void OnReportEvent(ReportEvent&& event) override { (void)queue.Push(std::move(event)); }
  CReportEventQueue queue;
};

void BM_AnnounceListLoad(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool listened = state.range(1) != 0;
  ViewLock lock;
  CCurrentChannel current;
  std::vector<NewsItemRecord> records;
  records.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    char time[32];
    const int minutes = rows - i;  // newest first
    std::snprintf(time, sizeof time, "2005-%02d-%02d %02d:%02d:00", 1 + minutes / 44640 % 12,
                  1 + minutes / 1440 % 31, minutes / 60 % 24, minutes % 60);
    char url[64];
    std::snprintf(url, sizeof url, "http://news.example.com/a/%d.html", i);
    records.push_back(MakeNewsItemRecord("\xD0\xC2\xCE\xC5 headline of a typical length for the list",
                                         "http://feed/", url, time, "N"));
  }
  double listBytes = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    QueueListener list;  // outlive the models that tell them
    QueueListener tree;
    ViewModels views;
    ShowChannelTree(CLockGuard(lock), views, {{}, {{"http://feed/", "feed", ""}}});
    if (listened) {
      views.newsList.SetListener(&list);
      views.channelTree.SetListener(&tree);
    }
    CChannelPaths paths;
    for (const NewsItemRecord& record : records) AnnounceNewsItem(lock, views, current, record, &paths);
    benchmark::DoNotOptimize(views.newsList.RowCount());
    listBytes = static_cast<double>(HeapInUse() - before);
  }
  state.counters["rows"] = rows;
  state.counters["list_MB"] = listBytes / (1024.0 * 1024.0);
}

BENCHMARK(BM_AnnounceListLoad)
    ->ArgsProduct({{25000, 50000, 100000}, {0, 1}})
    ->ArgNames({"rows", "listened"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
