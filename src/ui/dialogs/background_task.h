// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

#include "base/stop_signal.h"
#include "base/transfer_limits.h"

namespace quorlane {

// One piece of work of a modal dialog on a worker thread, so that the window keeps drawing
// while the network answers. The program shows the busy cursor while it runs; a cancel ends
// its transfers at once and drops its result. The work must not touch widgets.
class CBackgroundTask : public QObject {
  Q_OBJECT

 public:
  explicit CBackgroundTask(QObject* parent) : QObject(parent) {}
  ~CBackgroundTask() override;

  // work runs on the worker with limits that a cancel stops; done runs afterwards on this
  // object's thread, unless the task was cancelled.
  void Start(std::function<void(const TransferLimits&)> work, std::function<void()> done,
             const TransferLimits& limits = DirectFetchLimits());
  void Cancel();
  bool Running() const { return running_; }

 signals:
  // The task has started or ended (finished or cancelled).
  void RunningChanged(bool running);

 private:
  void Finish(int generation);

  std::unique_ptr<CStopSignal> stop_;
  std::thread worker_;
  std::function<void()> done_;
  bool running_ = false;
  int generation_ = 0;  // of the task last started
};

}  // namespace quorlane
