// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "base/locks.h"
#include "base/profile.h"
#include "base/status_sink.h"
#include "core/reports/views.h"
#include "core/runtime/store_failures.h"
#include "retrieval/download_manager.h"
#include "store/database.h"
#include "store/statements.h"

namespace quorlane {

// Drives all downloading from two 100 ms ticks: the scheduler tick starts refresh cycles and
// hands the channels of a cycle to the download side one at a time, each only when everything
// the previous one caused has ended; the job-queue tick starts waiting jobs as workers free up.
// Both ticks and the commands run on the user-interface thread.
class CScheduler {
 public:
  struct Context {
    SharedLocks& locks;
    const Profile& profile;
    Ovalith::Database& channels;
    ViewModels& views;
    CDownloadManager& downloads;
    StatusSink& sink;
    const std::atomic<bool>& ready;
    // A list load or a removal of old news runs: no channel is handed over and no job started.
    std::function<bool()> paused;
    CStoreFailureLog& failures;
  };

  explicit CScheduler(Context context) : context_(std::move(context)) {}

  void SchedulerTick();
  void JobQueueTick();
  // The downloads went idle: a running cycle's next channel is handed over and started now
  // rather than at the next ticks, which count the time of the periods as before.
  void HandOverNext();

  // Refresh all channels: a cycle starts at the next tick.
  void RefreshAll();
  // Empties JobQueue, the started pages and the channel queue; running workers finish.
  void Stop();
  // Queues the channel of a tree row (ignored for a row without name or address).
  void RefreshChannel(int treeRow);
  // Reads again which channels have a refresh period of their own (the automatic refresh
  // fetches each of them when its period has passed since its last hand-over, and a cycle of
  // the global period leaves them out; a cycle asked for by RefreshAll, and the first, takes
  // them too). Also done at the start of every cycle. Takes the queue and the database lock.
  void ReadPeriods();

  bool RefreshAllEnabled() const;  // nothing waits and no worker runs
  // A cycle has been asked for or is under way: requested, channels queued, jobs or workers.
  // Takes the queue lock.
  bool CycleRunning() const;
  bool StopEnabled() const { return !RefreshAllEnabled(); }

  int64_t Counter() const { return counter_; }
  bool RefreshRequested() const { return refreshRequested_; }
  size_t ChannelQueueSize() const;

 private:
  struct QueuedChannel {
    std::string url;
    std::string name;
    bool own = false;  // queued because its own period had passed, not by a cycle
  };
  struct OwnPeriod {
    std::string name;
    int64_t period = 0;  // milliseconds
    int64_t since = 0;   // milliseconds since its last hand-over
  };

  // startCycle: fill the queue with a cycle's channels instead of handing one over.
  void HandOverChannel(const HeldLock<QueueLock>& queue, bool startCycle);
  void FillCycle(const HeldLock<QueueLock>& queue);
  void ReadPeriods(const HeldLock<QueueLock>& queue, std::vector<ChannelRow>& rows);
  // Counts the tick for each channel of its own period and queues those whose period has passed.
  void QueueOwnPeriods(const HeldLock<QueueLock>& queue);
  // Queues every channel of its own period that waits in no queue yet.
  void QueueAllOwnPeriods(const HeldLock<QueueLock>& queue);
  bool Queued(const HeldLock<QueueLock>& queue, std::string_view url) const;
  bool CycleQueued(const HeldLock<QueueLock>& queue) const;
  void ClearStatusColumn();
  bool Idle() const;

  Context context_;
  std::deque<QueuedChannel> channelQueue_;  // guarded by the queue lock
  // Milliseconds since the last hand-over; -1: start a cycle. 64 bits, so that a period of
  // any length the settings allow never overflows it.
  int64_t counter_ = -1;
  std::atomic<bool> refreshRequested_{false};  // read by other threads through CycleRunning
  // Guarded by the queue lock: the channels of a period of their own, by address, and whether
  // the next cycle takes them too (the first one, and those asked for by RefreshAll).
  std::map<std::string, OwnPeriod, std::less<>> ownPeriods_;
  bool periodsRead_ = false;
  bool fullCycle_ = true;
};

}  // namespace quorlane
