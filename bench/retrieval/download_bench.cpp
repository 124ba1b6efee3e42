// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the download workers: 1,000 article jobs against a local server.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/socket.h>
#include <time.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/settings.h"
#include "retrieval/download_manager.h"

namespace quorlane {
namespace {

// Each iteration builds a new manager, queues every job for a page served by an in-process httplib
// server, and starts queue heads until the hooks have counted all jobs as ended. Workers drive the
// queue too, since AfterDownload starts the next head. The hooks' mutex guards the ended count,
// while the byte and CPU totals are atomics. The hooks need their manager pointer before the first
// job starts, because AfterDownload uses it unchecked.
constexpr int kJobs = 1000;

class QuietSink final : public StatusSink {
 public:
  void SetStatusText(int, std::string_view) override {}
  void StartTrayAnimation() override {}
  void StopTrayAnimation(int) override {}
};

class NoPages final : public PageRegister {
 public:
  bool IsPageRecorded(std::string_view, std::string_view) override { return false; }
};

class CountingHooks final : public DownloadHooks {
 public:
  void TakeDocument(DownloadJob& job) override { bytes += job.body ? job.body->size() : 0; }
  void AfterDownload(DownloadJob&) override {
    // Each worker thread runs one job, so its CPU time so far is the job's.
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    // Read before the two manager calls below, so their cost is not counted; 2 s and 5 ns become
    // 2000000005.
    workerNanoseconds += used.tv_sec * 1000000000LL + used.tv_nsec;
    manager->PostJobCount();
    manager->StartQueueHead();
    // Taken only after the manager calls, so the manager is not entered with this mutex held.
    std::lock_guard lock(mutex);
    ++ended;
    changed.notify_all();
  }
  CDownloadManager* manager = nullptr;
  std::atomic<size_t> bytes{0};
  std::atomic<int64_t> workerNanoseconds{0};
  std::mutex mutex;
  std::condition_variable changed;
  int ended = 0;
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_ArticleJobs(benchmark::State& state) {
  httplib::Server server;
  const std::string page = "<html><body>" + std::string(8000, 'n') + "</body></html>";
  server.Get(R"(/article/\d+\.htm)",
             [&](const httplib::Request&, httplib::Response& res) { res.set_content(page, "text/html"); });
  // One request per connection, so jobs cannot share a kept-alive one.
  server.set_keep_alive_max_count(1);
  int listening = -1;
  server.set_socket_options([&](int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps the listening socket's descriptor for the second listen call, so this callback must be
    // set before the bind.
    listening = socket;
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // httplib listens with a backlog of 5; eight workers connecting at once would lose SYNs.
  ::listen(listening, 128);
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  double cpu = 0;
  double workerCpu = 0;
  int64_t jobs = 0;
  for (auto _ : state) {
    SharedLocks locks;
    CMemoryProfile profile;
    WriteSetting(profile, settings::kThreadNumber, static_cast<int>(state.range(0)));
    CThreadMessageQueue statusQueue;
    QuietSink sink;
    NoPages pages;
    CountingHooks hooks;
    CDownloadManager manager(locks, profile, statusQueue, sink, hooks, pages);
    hooks.manager = &manager;

    const double cpuStart = ProcessCpuSeconds();
    for (int i = 0; i < kJobs; ++i) {
      const std::string url = base + "/article/" + std::to_string(i) + ".htm";
      manager.StartDownload("headline", base + "/feed.xml", url, "");
    }
    // The job-queue tick: start the head whenever a worker may be free.
    std::unique_lock lock(hooks.mutex);
    // The count is read under the mutex, which is released around StartQueueHead so that ending
    // workers can take it.
    while (hooks.ended < kJobs) {
      lock.unlock();
      const bool started = manager.StartQueueHead();
      lock.lock();
      // A notification sent while the mutex was free can be missed; the 200 microsecond limit
      // makes the loop check again anyway.
      if (!started) hooks.changed.wait_for(lock, std::chrono::microseconds(200));
    }
    lock.unlock();
    manager.Shutdown();
    cpu += ProcessCpuSeconds() - cpuStart;
    workerCpu += static_cast<double>(hooks.workerNanoseconds.load()) * 1e-9;
    jobs += kJobs;
    // Drained after the CPU reading, so it adds to the wall time but not to cpu.
    while (statusQueue.Peek()) {
    }
  }
  server.stop();
  // Joined after stop, which ends listen_after_bind; destroying a joinable thread would terminate
  // the process.
  listener.join();
  state.counters["jobs_per_s"] = benchmark::Counter(static_cast<double>(jobs), benchmark::Counter::kIsRate);
  // Process CPU includes the in-process server; worker CPU is the download side alone.
  state.counters["cpu_us_per_job"] = cpu * 1e6 / static_cast<double>(jobs);
  // For example, 0.6 s over three iterations, or 3000 jobs, gives 200.
  state.counters["worker_cpu_us_per_job"] = workerCpu * 1e6 / static_cast<double>(jobs);
}

// The argument is the worker thread setting. Wall time is used because the main thread's CPU time
// would leave out the workers.
BENCHMARK(BM_ArticleJobs)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
