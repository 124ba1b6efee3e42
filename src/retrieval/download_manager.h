#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/locks.h"
#include "base/messages.h"
#include "base/profile.h"
#include "retrieval/curl_support.h"
#include "retrieval/download_thread.h"
#include "retrieval/status_sink.h"

namespace quorlane {

// The harvested-page register of the news layer.
class PageRegister {
 public:
  virtual ~PageRegister() = default;
  virtual bool IsPageRecorded(std::string_view url, std::string_view source) = 0;
};

// A job waiting for a free worker: its four texts, which enter and leave the queue together.
struct WaitingJob {
  std::string title;
  std::string source;
  std::string url;
  std::string publicationTime;
};

// Jobs waiting for a worker, oldest first. Guarded by the queue lock.
class JobQueue {
 public:
  void Append(WaitingJob job) { jobs_.push_back(std::move(job)); }
  const WaitingJob* Head() const { return jobs_.empty() ? nullptr : &jobs_.front(); }
  void RemoveHead() {
    if (!jobs_.empty()) jobs_.pop_front();
  }
  size_t Size() const { return jobs_.size(); }
  bool Empty() const { return jobs_.empty(); }
  void Clear() { jobs_.clear(); }
  const WaitingJob& At(size_t index) const { return jobs_.at(index); }

 private:
  std::deque<WaitingJob> jobs_;
};

// The article pages started since the program started (or since the stop command), newest first.
// Guarded by the queue lock.
class StartedPages {
 public:
  void AddAtHead(std::string url) { urls_.push_front(std::move(url)); }
  bool Contains(std::string_view url) const;
  size_t Size() const { return urls_.size(); }
  void Clear() { urls_.clear(); }

 private:
  std::deque<std::string> urls_;
};

// Starts download workers within the "ThreadNumber" limit and keeps the jobs that must wait.
// Everything it is given must outlive it; its destruction shuts it down.
class DownloadManager {
 public:
  DownloadManager(SharedLocks& locks, const Profile& profile, ThreadMessageQueue& statusThread,
                  StatusSink& sink, DownloadHooks& hooks, PageRegister& pages, TransferLimits limits = {},
                  DiagnosticsSink& diagnostics = DefaultDiagnostics());
  ~DownloadManager();
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // True when a worker was started; a job that finds every worker busy waits in JobQueue.
  bool StartDownload(std::string_view title, std::string_view source, std::string_view url,
                     std::string_view publicationTime);
  // Holding the queue lock: starts the head of JobQueue (or sends it to the tail) and removes the
  // head. False when there was none or it was not started.
  bool StartQueueHead();
  // Posts WM_JOB_COUNT with the running-worker count to the status thread.
  void PostJobCount();

  // The queue lock must be held while these are used.
  JobQueue& Jobs() { return jobs_; }
  StartedPages& Started() { return started_; }
  SharedLocks& Locks() { return locks_; }

  int32_t RunningWorkers() const { return runningWorkers_.load(); }

  // Starts no more workers, ends running transfers, and waits for every worker to end. Must not
  // be called while holding one of the shared locks, nor from a worker.
  void Shutdown();

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  // Counts a new worker if fewer than limit run; the new count, or nothing.
  std::optional<int32_t> ReserveWorker(int limit);
  void ReleaseWorker();
  bool Launch(std::unique_ptr<DownloadJob> job);
  void ReapFinished();  // with workersMutex_ held

  SharedLocks& locks_;
  const Profile& profile_;
  ThreadMessageQueue& statusThread_;
  StatusSink& sink_;
  DownloadHooks& hooks_;
  PageRegister& pages_;
  const TransferLimits limits_;
  DiagnosticsSink& diagnostics_;
  CurlLibrary curl_;
  StopSignal stop_;

  JobQueue jobs_;
  StartedPages started_;
  std::atomic<int32_t> runningWorkers_{0};

  std::mutex workersMutex_;  // the worker list and accepting_; taken after the queue lock
  std::list<Worker> workers_;
  bool accepting_ = true;
};

}  // namespace quorlane
