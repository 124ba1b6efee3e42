// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/download_manager.h"

#include <algorithm>

#include "base/settings.h"

namespace quorlane {

namespace {

// Runs downloads on worker threads up to a configured limit and queues the jobs that find no free
// worker. StartDownload turns away known articles, reserves a worker slot and hands the job to
// Launch, which starts its thread. StartQueueHead feeds the oldest waiting job back through
// StartDownload. The queue and the list of started pages are used under the queue lock, and
// Shutdown, which destruction also runs, stops and joins the workers.
std::string WithoutLineBreaks(std::string_view text) {
  std::string kept(text);
  std::erase_if(kept, [](char c) { return c == '\r' || c == '\n'; });
  return kept;
}

}  // namespace

CDownloadManager::CDownloadManager(SharedLocks& locks, const Profile& profile,
                                   CThreadMessageQueue& statusThread, StatusSink& sink, DownloadHooks& hooks,
                                   PageRegister& pages, TransferLimits limits, DiagnosticsSink& diagnostics)
    : locks_(locks),
      profile_(profile),
      statusThread_(statusThread),
      sink_(sink),
      hooks_(hooks),
      pages_(pages),
      limits_(std::move(limits)),
      diagnostics_(diagnostics),
      workers_(diagnostics) {}

CDownloadManager::~CDownloadManager() { Shutdown(); }

bool CDownloadManager::StartDownload(std::string_view title, std::string_view source, std::string_view url,
                                     std::string_view publicationTime) {
  if (url.empty()) return false;
  const int limit = ReadSetting(profile_, settings::kThreadNumber);
  std::optional<int32_t> count;
  if (workers_.Running() < limit) {
    const bool article = !title.empty();
    // A job without a title skips both duplicate checks and is not noted among the started pages.
    if (article && pages_.IsPageRecorded(url, source)) return false;
    {
      // StartQueueHead already holds this lock when it calls here, so one thread must be able to
      // take it twice.
      CLockGuard queue(locks_.queue);
      if (started_.Contains(url)) return false;
    }
    // The test and the raise are one step, so the limit holds when several threads start jobs.
    count = workers_.Reserve(limit);
    if (count) {
      auto job = std::make_unique<DownloadJob>();
      job->statusThread = &statusThread_;
      job->title = WithoutLineBreaks(title);
      job->source = source;
      job->url = url;
      job->publicationTime = publicationTime;
      if (!Launch(std::move(job))) {
        // No worker will run to give the reserved slot back.
        workers_.Release();
        return false;
      }
      statusThread_.Post({WM_JOB_COUNT, *count, {}});
      if (article) {
        CLockGuard queue(locks_.queue);
        started_.AddAtHead(std::string(url));
      }
      return true;
    }
  }
  // With a limit of 3, a job lands here when 3 workers run, or when 2 ran at the first test and
  // another thread then took the last slot.
  CLockGuard queue(locks_.queue);
  jobs_.Append({std::string(title), std::string(source), std::string(url), std::string(publicationTime)});
  return false;
}

bool CDownloadManager::StartQueueHead() {
  CLockGuard queue(locks_.queue);
  const WaitingJob* head = jobs_.Head();
  if (head == nullptr) return false;
  // The head is copied: starting it may append to the queue.
  const WaitingJob job = *head;
  const bool started = StartDownload(job.title, job.source, job.url, job.publicationTime);
  // Removed only now, because a job that found no slot was appended again: a queue of A, B becomes
  // A, B, A and then B, A. A job refused as a duplicate just leaves the queue.
  jobs_.RemoveHead();
  return started;
}

void CDownloadManager::PostJobCount() { statusThread_.Post({WM_JOB_COUNT, workers_.Running(), {}}); }

bool CDownloadManager::Launch(std::unique_ptr<DownloadJob> job) {
  WorkerContext context{sink_, hooks_, limits_, stop_, workers_, diagnostics_};
  // A task must be copyable, the job is not: the task shares the one pointer to it.
  auto shared = std::make_shared<std::unique_ptr<DownloadJob>>(std::move(job));
  // The worker moves the job out of the shared pointer, so the task can run only once.
  return threads_.Start([shared, context] {
    CDownloadThread thread(std::move(*shared), context);
    thread.RunDownloadJob();
  });
}

void CDownloadManager::Shutdown() {
  // Requested before the join, which would otherwise wait for running transfers to finish by
  // themselves.
  stop_.Request();
  threads_.JoinAll();
}

}  // namespace quorlane
