// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/store_work.h"

namespace quorlane {

namespace {
// Lends one background task to the window's commands and lets a single-shot timer, started with
// the task, decide whether the busy bar appears.
constexpr int kBusyAfterMs = 500;  // a command that ends sooner shows no progress
}  // namespace

CStoreWork::CStoreWork(CPaneStatusBar& status, QObject* parent)
    : QObject(parent), status_(status), task_(this) {
  busyAfter_.setSingleShot(true);
  busyAfter_.setInterval(kBusyAfterMs);
  connect(&busyAfter_, &QTimer::timeout, this, [this] { status_.SetBusy(true); });
  connect(&task_, &CBackgroundTask::RunningChanged, this, [this](bool running) {
    if (running) {
      busyAfter_.start();
    } else {
      // An inactive timer has already fired, so the bar is busy and must be reset. After a command
      // of 200 ms it is still active and the bar is left alone. Stopping it first would lose that
      // difference.
      if (!busyAfter_.isActive()) status_.SetBusy(false);
      busyAfter_.stop();
    }
    emit RunningChanged(running);
  });
}

bool CStoreWork::Start(std::function<void()> work, std::function<void()> done) {
  if (task_.Running()) return false;
  task_.Start([work = std::move(work)](const TransferLimits&) { work(); }, std::move(done));
  return true;
}

}  // namespace quorlane
