// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include "base/status_sink.h"

namespace quorlane {

// The status bar and tray as the download side sees them. Workers and the status thread call
// it from their own threads; every call becomes a queued signal, so none of them waits for
// the window.
class CStatusBridge : public QObject, public StatusSink {
  Q_OBJECT

 public:
  using QObject::QObject;

  void SetStatusText(int pane, std::string_view text) override;
  void StartTrayAnimation() override;
  void StopTrayAnimation(int icon) override;

 signals:
  void StatusText(int pane, const QString& text);
  void AnimationStarted();
  void AnimationStopped(int icon);
};

}  // namespace quorlane
