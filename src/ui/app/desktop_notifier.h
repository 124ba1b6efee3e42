// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace quorlane {

// Desktop notifications through the freedesktop notification service on the session bus. Each
// notification takes the place of the one before, so that one word stands for the latest news.
// Without a session bus or a notification service on it nothing shows and nothing is said: many
// desktops have none, and the window tells the same.
class CDesktopNotifier : public QObject {
  Q_OBJECT

 public:
  explicit CDesktopNotifier(QObject* parent);

  void Notify(const QString& summary, const QString& body);

 signals:
  // The user chose our latest notification (its default action).
  void Activated();

 private slots:
  void OnActionInvoked(uint id, const QString& action);

 private:
  void Send(const QString& summary, const QString& body, bool markup);

  bool listening_ = false;
  uint shown_ = 0;  // the service's id of our latest notification; 0: none
};

}  // namespace quorlane
