#include "core/list_loader.h"

#include <chrono>
#include <thread>

#include "core/announce.h"
#include "store/statements.h"

namespace quorlane {

namespace {
constexpr int64_t kTimeWindows[] = {3600, 21600, 86400, 604800, 31536000};
constexpr auto kWaitStep = std::chrono::milliseconds(500);
}  // namespace

int64_t TimeWindowSeconds(int index) { return index >= 0 && index < 5 ? kTimeWindows[index] : 86400; }

bool CListLoader::Start(std::optional<std::string> search) {
  const uint64_t generation = ++generation_;
  return threads_.Start([this, generation, search = std::move(search)] {
    // A failed load has been logged; its rows read so far stay in the list.
    (void)Load(search, generation);
  });
}

StoreResult CListLoader::LoadNewsList(const std::optional<std::string>& search) {
  return Load(search, ++generation_);
}

void CListLoader::Shutdown() {
  stopRequest_ = true;
  threads_.JoinAll();
}

void CListLoader::ResetCounts(const std::string& channel) {
  ReportModel& tree = context_.views.channelTree;
  for (int row = 0; row < tree.RowCount(); ++row) {
    if (!channel.empty()) {
      const std::string address = tree.Text(row, tree_column::kAddress);
      if (address.empty() || address != channel) continue;
    }
    tree.SetText(row, tree_column::kTotal, "");
    tree.SetText(row, tree_column::kUnread, "");
    tree.SetBold(row, false);
  }
}

StoreResult CListLoader::Load(const std::optional<std::string>& search, uint64_t generation) {
  // Only one loader passes at a time; a waiting one asks the running one to stop. A request
  // that a newer one superseded while it waited gives way, so that waiting loads cannot pass
  // in the wrong order and leave the list with an older channel or window.
  for (bool expected = false; !loading_.compare_exchange_strong(expected, true); expected = false) {
    if (Superseded(generation)) return {};
    stopRequest_ = true;
    std::this_thread::sleep_for(kWaitStep);
  }
  if (Superseded(generation)) {
    loading_ = false;
    return {};
  }
  const std::string channel = context_.current.Get();
  ResetCounts(channel);
  SharedLocks& locks = context_.locks;
  ViewModels& views = context_.views;
  const std::string cutoff = FormatTimestamp(context_.now() - TimeWindowSeconds(context_.timeWindow));
  {
    CLockGuard view(locks.view);
    views.newsList.DeleteAllRows();
  }
  StoreResult result;
  {
    CLockGuard database(locks.database);
    stopRequest_ = false;
    try {
      EnsureNewsTables(context_.news, context_.diagnostics);
      NewsListFilter filter{cutoff, std::nullopt, std::nullopt};
      if (search) filter.search = *search;
      if (!channel.empty()) filter.channel = channel;
      SelectNewsList(context_.news, filter, [&](const NewsListRow& row) {
        AnnounceNewsItem(locks.view, views, context_.current,
                         MakeNewsItemRecord(row.title, row.source, row.url, row.pubtime, row.readflag));
        CLockGuard view(locks.view);
        return !stopRequest_ && !Superseded(generation);
      });
    } catch (const Ovalith::SQLException& e) {
      // The rows announced so far stay in the list.
      result.error = context_.failures.Record(e);
    }
  }
  views.newsList.RequestLayout();
  context_.ready = true;
  stopRequest_ = false;
  loading_ = false;
  return result;
}

}  // namespace quorlane
