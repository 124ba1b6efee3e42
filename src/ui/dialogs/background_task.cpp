// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/background_task.h"

#include <QApplication>
#include <QMetaObject>

namespace quorlane {

// Runs one piece of work on a worker thread and reports its end through a queued Finish() on the
// object's thread, where the state is changed. Start() numbers each task, so that Finish() can
// tell a late report from the current one. The worker holds a pointer to the stop signal, so the
// thread is joined before that signal is freed.
CBackgroundTask::~CBackgroundTask() {
  if (running_) QApplication::restoreOverrideCursor();
  if (stop_) stop_->Request();
  if (worker_.joinable()) worker_.join();
}

void CBackgroundTask::Start(std::function<void(const TransferLimits&)> work, std::function<void()> done,
                            const TransferLimits& limits) {
  if (running_) return;
  if (worker_.joinable()) worker_.join();  // a cancelled task that has not ended yet
  stop_ = std::make_unique<CStopSignal>();
  done_ = std::move(done);
  running_ = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  emit RunningChanged(true);
  TransferLimits bounded = limits;
  bounded.stop = stop_.get();
  const int generation = ++generation_;
  worker_ = std::thread([this, work = std::move(work), bounded, generation] {
    work(bounded);
    QMetaObject::invokeMethod(
        this, [this, generation] { Finish(generation); }, Qt::QueuedConnection);
  });
}

void CBackgroundTask::Cancel() {
  if (!running_) return;
  stop_->Request();
  // The thread is not joined here, so the caller does not wait; Finish(), the next Start() or the
  // destructor joins it.
  done_ = {};
  running_ = false;
  QApplication::restoreOverrideCursor();
  emit RunningChanged(false);
}

void CBackgroundTask::Finish(int generation) {
  if (generation != generation_) return;  // a cancelled task whose successor already runs
  if (worker_.joinable()) worker_.join();
  if (!running_) return;  // cancelled: the result is dropped
  running_ = false;
  QApplication::restoreOverrideCursor();
  emit RunningChanged(false);
  // Taken out of done_ before it runs, so the callback may itself call Start(), which sets done_
  // anew.
  if (auto done = std::exchange(done_, {})) done();
}

}  // namespace quorlane
