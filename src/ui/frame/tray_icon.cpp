// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/tray_icon.h"

namespace quorlane {

namespace {
// Shows the program in the tray and animates its icon by a timer: StartAnimation starts it, Step
// sets the next picture and StopAnimation returns to the idle one. The tooltip and the frame
// number are kept even without an icon.
constexpr int kFrameMs = 250;
const QString kProgramName = QStringLiteral("Quorlane");
}  // namespace

CTrayIcon::CTrayIcon(QObject* parent)
    : QObject(parent),
      idle_(":/icons/quorlane.svg"),
      frames_{QIcon(":/icons/tray-1.svg"), QIcon(":/icons/tray-2.svg"), QIcon(":/icons/tray-3.svg")},
      toolTip_(kProgramName) {
  QAction* open = menu_.addAction(QStringLiteral("打开主画面(&R)"));
  open->setData(32791);
  menu_.setDefaultAction(open);
  connect(open, &QAction::triggered, this, &CTrayIcon::OpenRequested);
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, &CTrayIcon::Step);
  // Without a tray icon_ stays null, which is why the other methods test it. The menu and the
  // timer are set up before this point and work either way.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = new QSystemTrayIcon(idle_, this);
  icon_->setToolTip(toolTip_);
  icon_->setContextMenu(&menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) emit OpenRequested();
  });
  icon_->show();
}

void CTrayIcon::SetVisible(bool visible) {
  if (icon_ != nullptr) icon_->setVisible(visible);
}

void CTrayIcon::SetUnreadTotal(int unread) {
  toolTip_ = kProgramName + "\n" +
             (unread > 0 ? QStringLiteral("%1 条未读新闻").arg(unread) : QStringLiteral("没有未读新闻"));
  if (icon_ != nullptr) icon_->setToolTip(toolTip_);
}

void CTrayIcon::StartAnimation() {
  // Starting an active timer would begin its interval anew, so repeated calls could hold back the
  // next picture.
  if (!timer_.isActive()) timer_.start();
}

void CTrayIcon::StopAnimation(int) {
  timer_.stop();
  // From -1 the next animation begins with the first picture again.
  frame_ = -1;
  if (icon_ != nullptr) icon_->setIcon(idle_);
}

void CTrayIcon::Step() {
  // Goes from -1 to 0, then 1, 2 and back to 0.
  frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
  if (icon_ != nullptr) icon_->setIcon(frames_[frame_]);
}

}  // namespace quorlane
