// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/status_thread.h"

#include <string>

#include "retrieval/status_texts.h"

namespace quorlane {

CStatusThread::CStatusThread(CDownloadManager& downloads, CThreadMessageQueue& queue, StatusSink& sink)
    : downloads_(downloads), queue_(queue), sink_(sink) {}

CStatusThread::~CStatusThread() { Stop(); }

void CStatusThread::Start() {
  // The thread stays joinable until Stop joins it, so a second Start in between does nothing.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void CStatusThread::Stop() {
  // Must come before the join: Run leaves its loop only when Wait returns nothing, so joining an
  // open queue would block.
  queue_.Close();
  if (thread_.joinable()) thread_.join();
}

void CStatusThread::Run() {
  while (auto message = queue_.Wait()) Handle(*message);
}

void CStatusThread::Handle(const ThreadMessage& message) {
  namespace st = status_texts;
  switch (message.message) {
    case WM_JOB_CONNECTING:
      sink_.SetStatusText(1, st::Compose(st::kConnectionPrefix, message.text + "\n"));
      break;
    case WM_JOB_COUNT: {
      int64_t waiting = 0;
      int64_t started = 0;
      {
        // Both sizes are read under one hold of the lock, so they belong together; the block ends
        // before the sink is called.
        CLockGuard queue(downloads_.Locks().queue);
        waiting = static_cast<int64_t>(downloads_.Jobs(queue).Size());
        started = static_cast<int64_t>(downloads_.Started(queue).Size());
      }
      // With 30 started and 10 waiting this is 3000 / 40 = 75; with nothing waiting it is 0, not
      // 100.
      const int64_t progress = waiting > 0 && started > 0 ? started * 100 / (waiting + started) : 0;
      sink_.SetStatusText(3, st::Compose({}, std::to_string(progress)));
      break;
    }
    case WM_JOB_THREAD_END:
      // While other workers run, the panes and the tray stay as they are.
      if (downloads_.RunningWorkers() > 0) break;
      sink_.SetStatusText(0, st::kDone);
      sink_.SetStatusText(1, {});
      sink_.SetStatusText(3, {});
      sink_.StopTrayAnimation(kIdleTrayIcon);
      break;
    default:
      break;
  }
}

}  // namespace quorlane
