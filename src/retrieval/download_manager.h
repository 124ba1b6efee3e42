// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/locks.h"
#include "base/messages.h"
#include "base/profile.h"
#include "base/status_sink.h"
#include "base/stop_signal.h"
#include "base/thread_group.h"
#include "base/transfer_limits.h"
#include "retrieval/curl_handles.h"
#include "retrieval/download_thread.h"
#include "retrieval/job_queue.h"
#include "retrieval/page_register.h"
#include "retrieval/started_pages.h"
#include "retrieval/worker_count.h"

namespace quorlane {

// Starts download workers within the "ThreadNumber" limit and keeps the jobs that must wait.
// Everything it is given must outlive it; its destruction shuts it down.
class CDownloadManager {
 public:
  CDownloadManager(SharedLocks& locks, const Profile& profile, CThreadMessageQueue& statusThread,
                   StatusSink& sink, DownloadHooks& hooks, PageRegister& pages, TransferLimits limits = {},
                   DiagnosticsSink& diagnostics = DefaultDiagnostics());
  ~CDownloadManager();
  CDownloadManager(const CDownloadManager&) = delete;
  CDownloadManager& operator=(const CDownloadManager&) = delete;

  // True when a worker was started; a job that finds every worker busy waits in JobQueue.
  bool StartDownload(std::string_view title, std::string_view source, std::string_view url,
                     std::string_view publicationTime);
  // Holding the queue lock: starts the head of JobQueue (or sends it to the tail) and removes the
  // head. False when there was none or it was not started.
  bool StartQueueHead();
  // Posts WM_JOB_COUNT with the running-worker count to the status thread.
  void PostJobCount();

  // Only for a holder of the queue lock.
  JobQueue& Jobs(const HeldLock<QueueLock>&) { return jobs_; }
  StartedPages& Started(const HeldLock<QueueLock>&) { return started_; }
  SharedLocks& Locks() { return locks_; }

  int32_t RunningWorkers() const { return workers_.Running(); }

  // Starts no more workers, ends running transfers, and waits for every worker to end. Must not
  // be called while holding one of the shared locks, nor from a worker.
  void Shutdown();

 private:
  [[nodiscard]] bool Launch(std::unique_ptr<DownloadJob> job);

  SharedLocks& locks_;
  const Profile& profile_;
  CThreadMessageQueue& statusThread_;
  StatusSink& sink_;
  DownloadHooks& hooks_;
  PageRegister& pages_;
  const TransferLimits limits_;
  DiagnosticsSink& diagnostics_;
  CurlLibrary curl_;
  CStopSignal stop_;

  JobQueue jobs_;
  StartedPages started_;
  CWorkerCount workers_;
  CThreadGroup threads_;
};

}  // namespace quorlane
