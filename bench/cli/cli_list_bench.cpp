// SPDX-License-Identifier: GPL-3.0-or-later
// `quorlane-cli list --window 4` over a data folder of 25,000 to 1,000,000 stored items: the whole
// run of the program (start, store open, tree, list load, output), its peak memory and CPU.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/locks.h"
#include "feeds/feed_date.h"
#include "store/database.h"
#include "store/statements.h"
#include "support/temp_dir.h"

// Fills a temporary data folder before the iterations begin, then starts the command line program
// as a child process for each iteration and measures it from outside. The child's output goes to a
// file in the same folder. The time reported is taken around the child alone, so filling the store
// and checking the output stay out of it. A run counts only when the child exits with 0 and its
// output has exactly one line per stored item.
extern char** environ;

namespace quorlane {
namespace {

constexpr int kChannels = 100;
// The items of every size span about 359 days, all inside one year.
constexpr int64_t kSpanSeconds = 31'000'000;

// Channel rows and the source of each item both take their text from here, so the two match
// exactly.
std::string ChannelUrl(int channel) {
  return "http://news.example.com/feed-" + std::to_string(channel) + ".xml";
}

// A data folder with kChannels channels and their items, newest first, evenly over kSpanSeconds.
void FillDataFolder(const testing::TempDir& dir, int items) {
  DatabaseLock lock;
  Ovalith::Database channels;
  Ovalith::Database news;
  channels.Open(dir.File("vellora.ncx"));
  news.Open(dir.File("webhtml.ncx"));
  // The temporary guard lives only to the end of this statement, so the lock is free again when
  // the calls below receive it.
  EnsureStoreTables(CLockGuard(lock), news, channels);
  for (int c = 0; c < kChannels; ++c)
    if (!AddChannel(channels, lock, ChannelUrl(c), "Channel " + std::to_string(c), "00000000"))
      std::abort();  // the bench would measure the wrong store
  // Filling is not what is measured: one transaction.
  news.Executor().Execute("begin");
  const std::string content(600, 'c');
  const TimeValue now = CurrentTimeValue();
  // Whole seconds: 31,000,000 / 25,000 gives 1240 s between items, and 1,000,000 items still get
  // 31 s. More than 31,000,000 items would give 0 and one shared time.
  const TimeValue apart = kSpanSeconds / items;
  for (int i = 0; i < items; ++i) {
    const std::string url = "http://news.example.com/2026/item-" + std::to_string(i) + ".html";
    const std::string title = "Headline number " + std::to_string(i);
    const std::string pubtime = FormatTimestamp(now - 60 - static_cast<TimeValue>(i) * apart);
    if (!StoreNewsItemRow(news, lock, {title, url, pubtime, ChannelUrl(i % kChannels), content}))
      std::abort();  // the bench would measure the wrong store
  }
  news.Executor().Execute("commit");
}

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;
  long peakKilobytes = 0;
  int exitCode = -1;
};

ChildRun RunCli(const std::vector<std::string>& args, const std::string& outputFile) {
  // The pointers borrow from args, which must stay unchanged until the spawn returns; the null
  // entry added last ends the list.
  std::vector<char*> argv{const_cast<char*>(QUORLANE_CLI_PROGRAM)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 of the child becomes the file. Truncating it keeps lines of an earlier run out of
  // the count.
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, QUORLANE_CLI_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start quorlane-cli");
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, so the peak of an earlier run cannot leak into this
  // one.
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakKilobytes = usage.ru_maxrss;
  // A child ended by a signal has no exit code and yields -1, which the caller rejects like any
  // other nonzero code.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

long CountLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  long lines = 0;
  // Counts newline bytes, so a last line without one is not counted, and a file that cannot be
  // opened gives 0.
  for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it)
    lines += *it == '\n';
  return lines;
}

void BM_ListWindowYear(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  testing::TempDir dir;
  FillDataFolder(dir, items);
  const std::string output = dir.File("list.txt");
  const std::vector<std::string> args{"--data-dir", dir.path().string(), "list", "--window", "4"};
  ChildRun run;
  long peak = 0;
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    run = RunCli(args, output);
    if (run.exitCode != 0 || CountLines(output) != items) {
      state.SkipWithError("quorlane-cli list did not list every item");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakKilobytes);
    cpu += run.cpuSeconds;
    wall += run.seconds;
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  // Mean seconds per run, divided by the items, in microseconds: 2 s for 1,000,000 items gives 2.
  state.counters["us_per_item"] = wall / static_cast<double>(state.iterations()) / items * 1e6;
}
BENCHMARK(BM_ListWindowYear)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
