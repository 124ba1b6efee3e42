// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <array>

namespace quorlane {

// The notification-area icon with its one-item menu; it cycles through three pictures every
// 250 ms while a refresh runs. Where the desktop has no tray it exists without an icon.
class CTrayIcon : public QObject {
  Q_OBJECT

 public:
  static constexpr int kIdleIcon = 153;

  explicit CTrayIcon(QObject* parent);

  bool Available() const { return icon_ != nullptr; }
  QMenu* Menu() { return &menu_; }
  void SetVisible(bool visible);
  void StartAnimation();
  void StopAnimation(int icon);
  bool Animating() const { return timer_.isActive(); }
  int Frame() const { return frame_; }
  // The tooltip names the unread items of every channel.
  void SetUnreadTotal(int unread);
  const QString& ToolTip() const { return toolTip_; }

 signals:
  void OpenRequested();

 private:
  void Step();

  QMenu menu_;
  QSystemTrayIcon* icon_ = nullptr;
  QTimer timer_;
  QIcon idle_;
  std::array<QIcon, 3> frames_;
  int frame_ = -1;   // -1: the idle picture
  QString toolTip_;  // kept where the desktop has no tray as well
};

}  // namespace quorlane
