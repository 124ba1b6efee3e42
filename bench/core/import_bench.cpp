// SPDX-License-Identifier: GPL-3.0-or-later
// Importing an OPML file of many outlines into an empty channel database: the duplicate check of
// every outline and the inserts, in one transaction.
#include <benchmark/benchmark.h>

#include <string>

#include "core/commands/channel_commands.h"
#include "core/commands/channels_access.h"
#include "store/statements.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

// Builds an OPML text with the wanted number of outlines and times its import into a fresh channel
// database. Each outline carries its index in both name and address, so no two are equal and none
// can be skipped as a repeat of another. The document is built once, before the loop, and is only
// read by the import.
std::string Opml(int outlines) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml><head><title>t</title></head><body>\n";
  for (int i = 0; i < outlines; ++i) {
    const std::string n = std::to_string(i);
    document += "<outline type=\"rss\" text=\"channel " + n + "\" xmlUrl=\"http://news.example.com/" + n +
                "/rss.xml\"/>\n";
  }
  return document + "</body></opml>";
}

void BM_ImportOpml(benchmark::State& state) {
  const std::string document = Opml(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Creating the folder, the database and its table is kept off the clock; the import needs the
    // table to exist.
    state.PauseTiming();
    testing::TempDir dir;
    DatabaseLock lock;
    Ovalith::Database channels;
    channels.Open(dir.File("vellora.ncx"));
    EnsureTable(CLockGuard(lock), channels, kChannelsTable);
    state.ResumeTiming();
    CSilentDiagnostics quiet;
    CStoreFailureLog failures(quiet);
    const ImportResult result = ImportOpmlDocument({channels, lock, failures}, document);
    // Using the result keeps the compiler from dropping it as unused.
    benchmark::DoNotOptimize(result.subscribed);
  }
  state.counters["outlines"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_ImportOpml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
