// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "ui/dialogs/background_task.h"
#include "ui/frame/pane_status_bar.h"

namespace quorlane {

// One long store command of the window at a time (a read mark of a million items, the removal of
// old news) on a worker, so that the window keeps drawing meanwhile. Once it has run half a
// second, the status bar's progress pane shows a busy bar until it ends.
class CStoreWork : public QObject {
  Q_OBJECT

 public:
  CStoreWork(CPaneStatusBar& status, QObject* parent);

  // work runs on the worker, then done on this object's thread; false, running neither, while
  // another command runs.
  bool Start(std::function<void()> work, std::function<void()> done);
  bool Running() const { return task_.Running(); }

 signals:
  // A command has started or ended: the commands that wait for it may change their state.
  void RunningChanged(bool running);

 private:
  CPaneStatusBar& status_;
  CBackgroundTask task_;
  QTimer busyAfter_;
};

}  // namespace quorlane
