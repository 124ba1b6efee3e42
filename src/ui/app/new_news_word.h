// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "base/profile.h"
#include "core/runtime/refresh_results.h"
#include "core/runtime/vellora_app.h"
#include "ui/app/desktop_notifier.h"
#include "ui/frame/main_frame.h"

namespace quorlane {

// The two texts of the word that new news has come.
struct NewNewsText {
  QString summary;
  QString body;
};

// How many items came, and from which channels: the first few names in the order they came,
// then "等" when there were more.
NewNewsText DescribeNewNews(int items, const QStringList& channels);

// Word of new news for a reader who is not looking: after a refresh cycle that stored items
// while the window is hidden or in the background, one desktop notification (unless the
// settings turn them off), whose click brings the window back; and the tray's tooltip with the
// unread total of every channel, kept current with the channel tree.
class CNewNewsWord : public QObject {
  Q_OBJECT

 public:
  CNewNewsWord(CMainFrame& frame, CVelloraApp& app, const Profile& profile);

  // Each channel's finished result, on the thread of the scheduler tick. A cycle ends its
  // channels' results in bursts (one after each channel, one at a time); the word is given
  // once a burst has left nothing to hand over or run.
  void ChannelFinished(const ChannelResult& result);

 private:
  void Tell();
  void CountUnread();
  bool Watched() const;

  CMainFrame& frame_;
  CVelloraApp& app_;
  const Profile& profile_;
  CDesktopNotifier notifier_;
  QTimer burstEnd_;
  QTimer recount_;
  int newItems_ = 0;
  QStringList sources_;  // the channels that stored them, in the order they finished
};

}  // namespace quorlane
