#include "retrieval/download_manager.h"

#include <algorithm>
#include <system_error>

#include "base/settings.h"

namespace quorlane {

namespace {

std::string WithoutLineBreaks(std::string_view text) {
  std::string kept(text);
  std::erase_if(kept, [](char c) { return c == '\r' || c == '\n'; });
  return kept;
}

}  // namespace

bool StartedPages::Contains(std::string_view url) const {
  return std::find(urls_.begin(), urls_.end(), url) != urls_.end();
}

DownloadManager::DownloadManager(SharedLocks& locks, const Profile& profile, ThreadMessageQueue& statusThread,
                                 StatusSink& sink, DownloadHooks& hooks, PageRegister& pages,
                                 TransferLimits limits, DiagnosticsSink& diagnostics)
    : locks_(locks),
      profile_(profile),
      statusThread_(statusThread),
      sink_(sink),
      hooks_(hooks),
      pages_(pages),
      limits_(std::move(limits)),
      diagnostics_(diagnostics) {}

DownloadManager::~DownloadManager() { Shutdown(); }

bool DownloadManager::StartDownload(std::string_view title, std::string_view source, std::string_view url,
                                    std::string_view publicationTime) {
  if (url.empty()) return false;
  const int limit = ReadSetting(profile_, settings::kThreadNumber);
  std::optional<int32_t> count;
  if (runningWorkers_.load() < limit) {
    const bool article = !title.empty();
    if (article && pages_.IsPageRecorded(url, source)) return false;
    {
      CLockGuard queue(locks_.queue);
      if (started_.Contains(url)) return false;
    }
    // The test and the raise are one step, so the limit holds when several threads start jobs.
    count = ReserveWorker(limit);
    if (count) {
      auto job = std::make_unique<DownloadJob>();
      job->statusThread = &statusThread_;
      job->title = WithoutLineBreaks(title);
      job->source = source;
      job->url = url;
      job->publicationTime = publicationTime;
      if (!Launch(std::move(job))) {
        ReleaseWorker();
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
  CLockGuard queue(locks_.queue);
  jobs_.Append({std::string(title), std::string(source), std::string(url), std::string(publicationTime)});
  return false;
}

bool DownloadManager::StartQueueHead() {
  CLockGuard queue(locks_.queue);
  const WaitingJob* head = jobs_.Head();
  if (head == nullptr) return false;
  // The head is copied: starting it may append to the queue.
  const WaitingJob job = *head;
  const bool started = StartDownload(job.title, job.source, job.url, job.publicationTime);
  jobs_.RemoveHead();
  return started;
}

void DownloadManager::PostJobCount() { statusThread_.Post({WM_JOB_COUNT, runningWorkers_.load(), {}}); }

std::optional<int32_t> DownloadManager::ReserveWorker(int limit) {
  int32_t running = runningWorkers_.load();
  while (running < limit) {
    if (runningWorkers_.compare_exchange_weak(running, running + 1)) return running + 1;
  }
  return std::nullopt;
}

void DownloadManager::ReleaseWorker() {
  if (runningWorkers_.fetch_sub(1) <= 0) runningWorkers_.store(0);
}

bool DownloadManager::Launch(std::unique_ptr<DownloadJob> job) {
  std::lock_guard lock(workersMutex_);
  if (!accepting_) return false;
  ReapFinished();
  Worker& worker = workers_.emplace_back();
  WorkerContext context{sink_, hooks_, limits_, stop_, runningWorkers_, diagnostics_};
  try {
    worker.thread = std::thread([job = std::move(job), context, finished = &worker.finished]() mutable {
      {
        CDownloadThread thread(std::move(job), context);
        thread.RunDownloadJob();
      }
      finished->store(true);
    });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
  return true;
}

void DownloadManager::ReapFinished() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished.load()) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void DownloadManager::Shutdown() {
  std::list<Worker> running;
  {
    std::lock_guard lock(workersMutex_);
    accepting_ = false;
    running.swap(workers_);
  }
  stop_.Request();
  for (Worker& worker : running) worker.thread.join();
}

}  // namespace quorlane
