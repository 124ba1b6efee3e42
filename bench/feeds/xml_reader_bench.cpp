// SPDX-License-Identifier: GPL-3.0-or-later
// The XML reader against expat on the same generated RSS 2.0 document, and the RSS reader's
// item rate.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "feed_document.h"
#include "feeds/feed_items.h"
#include "feeds/xml_reader.h"

namespace quorlane {
namespace {

// Runs one generated document through CXmlReader token by token, through expat with callbacks that
// do nothing, and through ReadRss2Items into a sink that only counts. The text is a function-local
// static, built on the first call and shared from then on, so the byte rates all refer to the same
// input. Each benchmark fetches it before its timed loop, which keeps generation out of the
// measurements.
const std::string& Document() {
  static const std::string document = bench::GeneratedFeed(bench::kFeedBytes);
  return document;
}

void BM_XmlReaderTokens(benchmark::State& state) {
  const std::string& document = Document();
  size_t tokens = 0;
  for (auto _ : state) {
    CXmlSource source(document);
    CXmlReader reader(source);
    while (reader.NextToken()) {
      // Makes the token's address observable, so the compiler cannot drop the work that produced
      // it.
      benchmark::DoNotOptimize(reader.Token().data());
      ++tokens;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(document.size() * state.iterations()));
  // The count runs over all iterations, and kIsRate divides it by the elapsed time.
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XmlReaderTokens)->Unit(benchmark::kMillisecond);

void XMLCALL OnStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL OnEnd(void*, const XML_Char*) {}
void XMLCALL OnText(void*, const XML_Char*, int) {}

void BM_ExpatEmptyHandlers(benchmark::State& state) {
  const std::string& document = Document();
  for (auto _ : state) {
    // A parser that has been given its final buffer cannot parse again without a reset, so each
    // iteration creates and frees its own, inside the timing.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) != XML_STATUS_OK) {
      // SkipWithError does not leave the loop body, so the parser is still freed below.
      state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed(static_cast<int64_t>(document.size() * state.iterations()));
}
BENCHMARK(BM_ExpatEmptyHandlers)->Unit(benchmark::kMillisecond);

class CountingSink final : public FeedItemSink {
 public:
  void StoreFeedItem(std::string_view, std::string_view, std::string_view, std::string_view,
                     std::string_view) override {
    ++items;
  }
  int64_t items = 0;
};

void BM_ReadRss2Items(benchmark::State& state) {
  const std::string& document = Document();
  // Declared outside the loop so that its count adds up over the iterations, as SetItemsProcessed
  // expects a total.
  CountingSink sink;
  CSilentDiagnostics silent;
  for (auto _ : state) {
    if (!ReadRss2Items("http://news.example/rss", document, sink, CurrentTimeValue, silent)) {
      state.SkipWithError("not recognised");
    }
  }
  state.SetItemsProcessed(sink.items);
  state.SetBytesProcessed(static_cast<int64_t>(document.size() * state.iterations()));
}
BENCHMARK(BM_ReadRss2Items)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
