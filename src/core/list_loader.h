#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/thread_group.h"
#include "core/store_failures.h"
#include "core/views.h"
#include "feeds/feed_date.h"
#include "store/database.h"

namespace quorlane {

// The age limits of the news list: 1 hour, 6 hours, 1 day, 7 days, 1 year; any other index
// means 1 day.
int64_t TimeWindowSeconds(int index);

// Refills the news list: the items of the current channel (or of all) younger than the time
// window, newest first, optionally only those whose title contains a search text. A new load
// stops a running one and supersedes every older one still waiting, so the list always ends
// with the channel and window of the newest request; while a load runs the scheduler pauses.
class CListLoader {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    ViewModels& views;
    const CurrentChannel& current;
    const std::atomic<int>& timeWindow;
    std::atomic<bool>& ready;
    StoreFailureLog& failures;
    DiagnosticsSink& diagnostics;
    std::function<TimeValue()> now = CurrentTimeValue;
  };

  explicit CListLoader(Context context) : context_(std::move(context)) {}
  ~CListLoader() { threads_.JoinAll(); }

  // Starts a load on a thread of its own (false once shutting down).
  bool Start(std::optional<std::string> search);
  // One whole load on the calling thread; a read error ends it with the rows read so far.
  StoreResult LoadNewsList(const std::optional<std::string>& search);
  bool Loading() const { return loading_; }
  // Waits for every load started so far.
  void Wait() { threads_.Wait(); }
  // Stops the running load after its current row and waits for every loader thread.
  void Shutdown();

 private:
  void ResetCounts(const std::string& channel);
  StoreResult Load(const std::optional<std::string>& search, uint64_t generation);
  bool Superseded(uint64_t generation) const { return generation_ != generation; }

  Context context_;
  std::atomic<bool> loading_{false};
  std::atomic<bool> stopRequest_{false};
  std::atomic<uint64_t> generation_{0};  // of the newest request
  ThreadGroup threads_;
};

}  // namespace quorlane
