// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/list_loader.h"

#include <thread>
#include <utility>

#include "core/runtime/announce.h"
#include "core/runtime/channel_counts.h"
#include "core/runtime/record_pipe.h"
#include "store/statements.h"

namespace quorlane {

namespace {

constexpr int64_t kTimeWindows[] = {3600, 21600, 86400, 604800, 31536000};

// The filter views the texts it is made of.
NewsListFilter Filter(const std::string& cutoff, const std::optional<std::string>& search,
                      const std::string& channel, bool starredOnly) {
  NewsListFilter filter{cutoff, std::nullopt, std::nullopt, starredOnly};
  if (search) filter.search = *search;
  if (!channel.empty()) filter.channel = channel;
  return filter;
}

// A field's text as its NewsItemRecord field of Size bytes keeps it: cut to Size - 1 bytes and
// at the first NUL.
template <size_t Size>
std::string_view RecordField(std::string_view text) {
  text = text.substr(0, Size - 1);
  return text.substr(0, text.find('\0'));
}

}  // namespace

int64_t TimeWindowSeconds(int index) { return index >= 0 && index < 5 ? kTimeWindows[index] : 86400; }

uint64_t CListLoader::NewRequest() {
  uint64_t generation = 0;
  {
    std::lock_guard lock(gateMutex_);
    generation = ++generation_;
  }
  // Waiting loads that this request supersedes give way at once.
  gateChanged_.notify_all();
  return generation;
}

bool CListLoader::Start(std::optional<std::string> search) {
  const uint64_t generation = NewRequest();
  return threads_.Start([this, generation, search = std::move(search)] {
    // A failed load has been logged; its rows read so far stay in the list.
    (void)Load(search, generation);
  });
}

StoreResult CListLoader::LoadNewsList(const std::optional<std::string>& search) {
  return Load(search, NewRequest());
}

void CListLoader::Shutdown() {
  stopRequest_ = true;
  threads_.JoinAll();
}

StoreResult CListLoader::Load(const std::optional<std::string>& search, uint64_t generation) {
  // Only one loader passes at a time; a waiting one asks the running one to stop. A request
  // that a newer one superseded while it waited gives way, so that waiting loads cannot pass
  // in the wrong order and leave the list with an older channel or window.
  {
    std::unique_lock lock(gateMutex_);
    while (loading_) {
      if (Superseded(generation)) return {};
      stopRequest_ = true;
      gateChanged_.wait(lock);
    }
    if (Superseded(generation)) return {};
    loading_ = true;
    // Only requests made from now on stop this load.
    stopRequest_ = false;
  }
  const std::string channel = context_.current.Get();
  SharedLocks& locks = context_.locks;
  ViewModels& views = context_.views;
  const std::string cutoff = Cutoff();
  const bool starredOnly = StarredOnly();
  CChannelPaths paths;
  CRecordPipe pipe;
  // The rows are announced on a thread of their own while the next ones are read, a batch
  // under one hold of the view lock, and the load ends after the row at which a newer request
  // came.
  const auto stop = [&] { return stopRequest_ || Superseded(generation); };
  std::jthread announcer([&] {
    while (std::optional<std::vector<NewsItemRecord>> batch = pipe.Take()) {
      AnnounceListedItems(locks.view, views, context_.current, *batch, paths, stop);
      if (stop()) {
        pipe.Stop();
        return;
      }
    }
  });
  struct Closing {
    CRecordPipe& pipe;
    ~Closing() { pipe.Close(); }  // before the announcer is joined, also when unwinding
  } closing{pipe};
  std::vector<NewsItemRecord> batch;
  StoreResult result = ReadRows(
      Filter(cutoff, search, channel, starredOnly),
      [&](const NewsListRow& row) {
        if (batch.empty()) batch.reserve(CRecordPipe::kRecordsPerBatch);
        batch.push_back(MakeNewsItemRecord(row.title, row.source, row.url, row.pubtime, row.readflag));
        return batch.size() < CRecordPipe::kRecordsPerBatch || pipe.Put(std::exchange(batch, {}));
      },
      [&] {
        // Items committed before the load are announced before it counts and empties the list.
        context_.awaitAnnouncements();
        PutCounts(cutoff);
        CLockGuard view(locks.view);
        views.newsList.DeleteAllRows();
      },
      [&] {
        // The store stays locked until every row read is announced, as when one thread did both.
        if (!batch.empty()) (void)pipe.Put(std::move(batch));
        pipe.Close();
        announcer.join();
      });
  views.newsList.RequestLayout();
  context_.ready = true;
  {
    std::lock_guard lock(gateMutex_);
    stopRequest_ = false;
    loading_ = false;
  }
  gateChanged_.notify_all();
  return result;
}

std::string CListLoader::Cutoff() const { return WindowCutoff(context_.now(), context_.timeWindow); }

void CListLoader::PutCounts(const std::string& cutoff) {
  CLockGuard database(context_.locks.database);
  try {
    EnsureNewsTables(database, context_.news, context_.diagnostics);
    PutStoreCounts(database, context_.news, context_.locks.view, context_.views.channels, cutoff);
  } catch (const Ovalith::SQLException& e) {
    // The rows are read all the same; the counts stay as they were.
    context_.failures.Record(e);
  }
}

StoreResult CListLoader::ReadRows(const NewsListFilter& filter,
                                  const std::function<bool(const NewsListRow&)>& onRow,
                                  const std::function<void()>& begin, const std::function<void()>& end) {
  StoreResult result;
  CLockGuard database(context_.locks.database);
  if (begin) begin();
  try {
    EnsureNewsTables(database, context_.news, context_.diagnostics);
    SelectNewsList(database, context_.news, filter, onRow);
  } catch (const Ovalith::SQLException& e) {
    // The rows handed on so far stand.
    result.error = context_.failures.Record(e);
  }
  if (end) end();
  return result;
}

StoreResult CListLoader::ListNewsItems(const std::optional<std::string>& search,
                                       const std::function<void(const ListedItem&)>& onRow) {
  const std::string channel = context_.current.Get();
  const std::string cutoff = Cutoff();
  CChannelPaths paths;
  {
    CLockGuard view(context_.locks.view);
    paths.TakeAll(view, context_.views.channels);
  }
  // One item and one decoded title for every row: after the first rows nothing is allocated.
  ListedItem item;
  std::string decoded;
  return ReadRows(Filter(cutoff, search, channel, StarredOnly()), [&](const NewsListRow& row) {
    // Every field cut as the list's cells are.
    const std::string_view flag = RecordField<sizeof NewsItemRecord::readFlag>(row.readflag);
    item.unread = flag.starts_with('N');
    item.title.assign(ListTitle(RecordField<sizeof NewsItemRecord::title>(row.title), decoded));
    item.path = paths.Taken(row.source);
    item.published = RecordField<sizeof NewsItemRecord::publicationTime>(row.pubtime);
    item.url = RecordField<sizeof NewsItemRecord::url>(row.url);
    onRow(item);
    return true;
  });
}

}  // namespace quorlane
