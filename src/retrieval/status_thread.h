// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

#include "base/messages.h"
#include "base/status_sink.h"
#include "retrieval/download_manager.h"

namespace quorlane {

// Turns the workers' thread messages into status bar texts, progress and tray state.
class CStatusThread {
 public:
  // The tray icon shown when every download has ended.
  static constexpr int kIdleTrayIcon = 153;

  CStatusThread(CDownloadManager& downloads, CThreadMessageQueue& queue, StatusSink& sink);
  ~CStatusThread();
  CStatusThread(const CStatusThread&) = delete;
  CStatusThread& operator=(const CStatusThread&) = delete;

  void Start();
  // Closes the queue; the thread handles what was posted before and ends.
  void Stop();

 private:
  void Run();
  void Handle(const ThreadMessage& message);

  CDownloadManager& downloads_;
  CThreadMessageQueue& queue_;
  StatusSink& sink_;
  std::thread thread_;
};

}  // namespace quorlane
