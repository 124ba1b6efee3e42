// SPDX-License-Identifier: GPL-3.0-or-later
// Item reading in process: the RSS 2.0 reader, and the dispatcher's whole feed path (feed test,
// the RDF reader declining, the RSS 2.0 reader), against the expat item extractor on the same
// generated 20 MB feed. Runs alternate; each figure is the median of the rounds, one per line.
// usage: feed_items_vs_expat [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "expat_items.h"
#include "feed_document.h"
#include "feeds/feed_items.h"
#include "newsproc/dispatcher.h"

namespace quorlane::bench {
namespace {

// Takes what the readers hand on as the store would look at it: every field's bytes.
class TouchingSink final : public FeedItemSink {
 public:
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override {
    bytes += title.size() + source.size() + link.size() + publicationTime.size() + description.size();
    ++items;
  }
  size_t bytes = 0;
  size_t items = 0;
};

double Milliseconds(const std::function<size_t()>& run, size_t& items) {
  const auto start = std::chrono::steady_clock::now();
  items = run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace
}  // namespace quorlane::bench

int main(int argc, char** argv) {
  using namespace quorlane;
  using namespace quorlane::bench;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string document = GeneratedFeed(kFeedBytes);
  CSilentDiagnostics silent;
  const std::function<size_t()> runs[] = {
      [&] {
        TouchingSink sink;
        ReadRss2Items("http://news.example/rss", document, sink, CurrentTimeValue, silent);
        return sink.items;
      },
      [&] {
        TouchingSink sink;
        ReadFeedDocument("http://news.example/rss", "http://news.example/rss", document, sink,
                         CurrentTimeValue, silent);
        return sink.items;
      },
      [&] {
        size_t items = 0;
        size_t bytes = 0;
        ReadItemsWithExpat(document, [&](const ExpatItem& item) {
          bytes += item.title.size() + item.link.size() + item.date.size() + item.description.size();
          ++items;
        });
        return items;
      },
  };
  std::vector<double> times[3];
  size_t items[3] = {};
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 3; ++k) times[k].push_back(Milliseconds(runs[k], items[k]));
  }
  if (items[0] != items[2] || items[1] != items[2]) {
    std::fprintf(stderr, "item counts differ: %zu, %zu, expat %zu\n", items[0], items[1], items[2]);
    return 1;
  }
  const double rss2 = Median(times[0]);
  const double dispatcher = Median(times[1]);
  const double expat = Median(times[2]);
  std::printf("items %zu\n", items[2]);
  std::printf("read_rss2_items_ms %.1f\n", rss2);
  std::printf("read_feed_document_ms %.1f\n", dispatcher);
  std::printf("expat_items_ms %.1f\n", expat);
  std::printf("read_rss2_items_vs_expat %.2f\n", rss2 / expat);
  std::printf("read_feed_document_vs_expat %.2f\n", dispatcher / expat);
  return 0;
}
