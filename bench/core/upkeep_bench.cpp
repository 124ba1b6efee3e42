// SPDX-License-Identifier: GPL-3.0-or-later
// Marking every stored item read with every item listed, and removing 90% of the items as old
// read news, in stores of 100,000 and 1,000,000 items: the time of the command, the longest that
// a thread asking for the store meanwhile waits for it (as a refresh or a display would), and the
// news file's size before and after the removal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/runtime/vellora_app.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

constexpr TimeValue kNow = 1109671200;  // 2005-03-01 10:00:00 UTC
constexpr int kChannels = 100;

class SilentStatus final : public StatusSink {
 public:
  void SetStatusText(int, std::string_view) override {}
  void StartTrayAnimation() override {}
  void StopTrayAnimation(int) override {}
};

// A data folder holding items spread over kChannels channels; of every ten the first nine are
// read and 60 days old when oldShare is set, the rest unread and a day old.
struct Store {
  explicit Store(int items, bool oldShare) {
    CVelloraApp app(profile, status, Options());
    CVelloraApp::Parts& p = InsideOf(app);
    CLockGuard guard(p.locks.database);
    BeginTransaction(guard, p.news);
    const std::string fresh = FormatTimestamp(kNow - 86400), old = FormatTimestamp(kNow - 60 * 86400);
    const std::string content(600, 'x');
    for (int i = 0; i < items; ++i) {
      const std::string source = "http://news.example.com/" + std::to_string(i % kChannels) + "/";
      const bool aged = oldShare && i % 10 != 9;
      p.news.Executor().Execute(
          "insert into news_cont (title, url, pubtime, source, content, readflag) values (?, ?, ?, ?, ?, ?)",
          {"title", source + std::to_string(i), aged ? old : fresh, source, content, aged ? "Y" : "N"});
    }
    CommitTransaction(guard, p.news);
    ::sync();  // the store as it lies on disk, not in writes the system has yet to make
  }
  CVelloraApp::Options Options() {
    return {.folder = {dir.path() / "data", true}, .now = [] { return kNow; }};
  }
  uintmax_t NewsFileSize() { return std::filesystem::file_size(dir.path() / "data" / "webhtml.ncx"); }

  testing::TempDir dir;
  CMemoryProfile profile;
  SilentStatus status;
};

// The longest wait for the database lock of a thread that asks for it every 10 ms.
class LockWatch {
 public:
  explicit LockWatch(DatabaseLock& lock)
      : thread_([this, &lock] {
          using Clock = std::chrono::steady_clock;
          while (!stop_) {
            const Clock::time_point asked = Clock::now();
            { const CLockGuard guard(lock); }
            longest_ =
                std::max(longest_, std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }) {}
  LockWatch(const LockWatch&) = delete;
  LockWatch& operator=(const LockWatch&) = delete;
  ~LockWatch() { Stop(); }
  double Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return longest_;
  }

 private:
  std::atomic<bool> stop_{false};
  double longest_ = 0;
  std::thread thread_;
};

void BM_MarkAllRead(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Store store(static_cast<int>(state.range(0)), false);
    CVelloraApp app(store.profile, store.status, store.Options());
    (void)app.ReloadChannelTree();
    app.ShowAllNews();
    InsideOf(app).loader.Wait();
    state.ResumeTiming();
    LockWatch watch(InsideOf(app).locks.database);
    const MarkResult marked = app.MarkRead(MarkTarget::All());
    const double longest = watch.Stop();
    state.PauseTiming();
    state.counters["changed"] = marked.changed;
    state.counters["longest_wait_ms"] = longest;
    state.ResumeTiming();
  }
}

void BM_RemoveOldReadNews(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Store store(static_cast<int>(state.range(0)), true);
    CVelloraApp app(store.profile, store.status, store.Options());
    const uintmax_t before = store.NewsFileSize();
    state.ResumeTiming();
    LockWatch watch(InsideOf(app).locks.database);
    const CleanupResult removed = app.RemoveOldNews(30);
    const double longest = watch.Stop();
    state.PauseTiming();
    state.counters["longest_wait_ms"] = longest;
    state.counters["removed"] = removed.removed;
    state.counters["MB_before"] = static_cast<double>(before) / 1e6;
    state.counters["MB_after"] = static_cast<double>(store.NewsFileSize()) / 1e6;
    state.ResumeTiming();
  }
}

BENCHMARK(BM_MarkAllRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RemoveOldReadNews)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
