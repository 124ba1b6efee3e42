// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/thread_group.h"
#include "core/reports/views.h"
#include "core/runtime/listed_item.h"
#include "core/runtime/store_failures.h"
#include "feeds/feed_date.h"
#include "store/database.h"
#include "store/statements.h"

namespace quorlane {

// The age limits of the news list: 1 hour, 6 hours, 1 day, 7 days, 1 year; any other index
// means 1 day.
int64_t TimeWindowSeconds(int index);

// Refills the news list: the items of the current channel (or of all) younger than the time
// window, or its starred items whatever their age, newest first, optionally only those whose
// title contains a search text; before the rows, every channel's counts are set to the store's
// for the window (the list may show one channel, the counts are those of all). A new load
// stops a running one and supersedes every older one still waiting, so the list always ends
// with the channel and window of the newest request; while a load runs the scheduler pauses.
class CListLoader {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    ViewModels& views;
    const CCurrentChannel& current;
    const std::atomic<int>& timeWindow;
    std::atomic<bool>& ready;
    CStoreFailureLog& failures;
    DiagnosticsSink& diagnostics;
    std::function<TimeValue()> now = CurrentTimeValue;
    // Waits until every item committed so far is in the list and the counts (called with the
    // store locked, so that no item can be both read by the load and announced after it).
    std::function<void()> awaitAnnouncements = [] {};
    // When set and true, the loads list the starred items, whatever the window.
    const std::atomic<bool>* starredOnly = nullptr;
  };

  explicit CListLoader(Context context) : context_(std::move(context)) {}
  ~CListLoader() { threads_.JoinAll(); }

  // Starts a load on a thread of its own (false once shutting down).
  bool Start(std::optional<std::string> search);
  // One whole load on the calling thread; a read error ends it with the rows read so far.
  StoreResult LoadNewsList(const std::optional<std::string>& search);
  // The rows a load would put into the list, in the list's own order (newest first), handed
  // to onRow as they are read instead of kept; a read error ends them with the rows so far.
  // Neither the list nor the tree counts change.
  StoreResult ListNewsItems(const std::optional<std::string>& search,
                            const std::function<void(const ListedItem&)>& onRow);
  bool Loading() const { return loading_; }
  // Waits for every load started so far.
  void Wait() { threads_.Wait(); }
  // Stops the running load after its current row and waits for every loader thread.
  void Shutdown();

 private:
  uint64_t NewRequest();       // the generation of a new request
  std::string Cutoff() const;  // the window shows what was published after this
  bool StarredOnly() const { return context_.starredOnly != nullptr && *context_.starredOnly; }
  // The store's counts of every channel for the window after cutoff, under the store's lock.
  void PutCounts(const std::string& cutoff);
  // Runs begin, hands every row to onRow until it returns false, then runs end, all with the
  // store locked.
  StoreResult ReadRows(const NewsListFilter& filter, const std::function<bool(const NewsListRow&)>& onRow,
                       const std::function<void()>& begin = {}, const std::function<void()>& end = {});
  StoreResult Load(const std::optional<std::string>& search, uint64_t generation);
  bool Superseded(uint64_t generation) const { return generation_ != generation; }

  Context context_;
  // One load passes at a time; the others wait on gateChanged_ until it ends or a newer
  // request supersedes them. Written under gateMutex_, read without it.
  std::mutex gateMutex_;
  std::condition_variable gateChanged_;
  std::atomic<bool> loading_{false};
  std::atomic<bool> stopRequest_{false};
  std::atomic<uint64_t> generation_{0};  // of the newest request
  CThreadGroup threads_;
};

}  // namespace quorlane
