// SPDX-License-Identifier: GPL-3.0-or-later
// The whole dispatch of one downloaded document against a store in memory: the feed readers,
// the date finder, main-text extraction, the headline search, the boilerplate filter and the
// link harvest. The first line is the expected title (empty: a channel's own document).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/profile.h"
#include "base/settings.h"
#include "first_line.h"
#include "newsproc/dispatcher.h"
#include "newsproc/news_item_store.h"
#include "store/statements.h"

namespace {

using namespace quorlane;

class NoAnnouncer final : public NewsAnnouncer {
 public:
  void AnnounceNewsItem(const NewsItemRecord&) override {}
  void StoreFailed(const Ovalith::SQLException&) override {}
};

void CheckStart(std::string_view title, std::string_view source, std::string_view url, std::string_view) {
  // A job without a title would be taken for a channel's own page.
  if (source != "http://portal.example/news/" || title.empty() || title.size() > 128 || url.size() > 1 << 20)
    std::abort();
}

struct Pipeline {
  Pipeline() {
    news.Open(":memory:");
    const CLockGuard guard(locks.database);
    EnsureTable(guard, news, kNewsContTable);
    EnsureTable(guard, news, kNewsUrlTable);
    WriteSetting(profile, settings::kRssMinLenEnable, 1);
  }
  SharedLocks locks;
  Ovalith::Database news;
  CMemoryProfile profile;
  NoAnnouncer announcer;
  CSilentDiagnostics quiet;
  CNewsItemStore store{{locks, news, profile, CheckStart, announcer, quiet}};
  CDocumentDispatcher dispatcher{{store, CheckStart, [] { return TimeValue{1109642400}; }, quiet}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Pipeline pipeline;
  const auto [title, document] = SplitFirstLine(data, size);
  const int result = pipeline.dispatcher.DispatchDocument(title, "http://portal.example/news/",
                                                          "http://portal.example/news/a.htm", "", document);
  if (result < 0 || result > 2) std::abort();
  ClearOfflineContent(CLockGuard(pipeline.locks.database),
                      pipeline.news);  // keep the store small across runs
  return 0;
}
