// SPDX-License-Identifier: GPL-3.0-or-later
// `reindex` of a store of 1,000,000 synthetic Chinese items (the core's rebuild of the full-text
// index, as quorlane-cli runs it): its time and CPU, and the index's size.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "base/codepage.h"
#include "core/runtime/vellora_app.h"
#include "news_writer.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

constexpr TimeValue kNow = 1109671200;  // 2005-03-01 10:00:00 UTC
constexpr int kChannels = 100;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A data folder whose store holds the items, in GB2312 as stored news is, an article's text
// in paragraphs of HTML; the index knows none of them.
struct Store {
  explicit Store(int items) {
    CVelloraApp app(profile, status, Options());
    CVelloraApp::Parts& p = InsideOf(app);
    CLockGuard guard(p.locks.database);
    BeginTransaction(guard, p.news);
    NewsWriter writer;
    for (int i = 0; i < items; ++i) {
      const std::string source = "http://news.example.com/" + std::to_string(i % kChannels) + "/";
      const std::string title = Utf8ToGb(writer.Words(kTitleWords));
      const std::string content = "<p>" + Utf8ToGb(writer.Words(kTextWords / 2)) + "</p><p>" +
                                  Utf8ToGb(writer.Words(kTextWords / 2)) + "</p>";
      textBytes += static_cast<double>(title.size() + content.size());
      p.news.Executor().Execute(
          "insert into news_cont (title, url, pubtime, source, content, readflag) values (?, ?, ?, ?, ?, "
          "'N')",
          {title, source + std::to_string(i), FormatTimestamp(kNow - i), source, content});
    }
    CommitTransaction(guard, p.news);
  }
  CVelloraApp::Options Options() {
    return {.folder = {dir.path() / "data", true}, .now = [] { return kNow; }};
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink status;  // a rebuild says nothing to it
  double textBytes = 0;                 // GB2312, as stored
};

void BM_Reindex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Store store(static_cast<int>(state.range(0)));
    CVelloraApp app(store.profile, store.status, store.Options());
    const double cpu = CpuSeconds();
    state.ResumeTiming();
    const RebuildResult rebuilt = app.RebuildSearchIndex();
    state.PauseTiming();
    if (!rebuilt.Ok()) state.SkipWithError(rebuilt.reason.c_str());
    state.counters["items"] = static_cast<double>(rebuilt.items);
    state.counters["cpu_s"] = CpuSeconds() - cpu;
    std::error_code ignored;
    state.counters["index_MB"] =
        static_cast<double>(std::filesystem::file_size(store.dir.path() / "data" / "search.db", ignored)) /
        1e6;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Reindex)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
