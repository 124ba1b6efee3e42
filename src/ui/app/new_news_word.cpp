// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/new_news_word.h"

#include <set>
#include <string>

#include "base/settings.h"
#include "ui/common/gb_text.h"

namespace quorlane {

namespace {
constexpr qsizetype kNamesTold = 3;
}

NewNewsText DescribeNewNews(int items, const QStringList& channels) {
  QString body = QStringLiteral("来自") + channels.mid(0, kNamesTold).join(QStringLiteral("、"));
  if (channels.size() > kNamesTold) body += QStringLiteral("等 %1 个频道").arg(channels.size());
  return {QStringLiteral("收到 %1 条新闻").arg(items), body};
}

CNewNewsWord::CNewNewsWord(CMainFrame& frame, CVelloraApp& app, const Profile& profile)
    : QObject(&frame), frame_(frame), app_(app), profile_(profile), notifier_(this) {
  burstEnd_.setSingleShot(true);
  burstEnd_.setInterval(0);
  connect(&burstEnd_, &QTimer::timeout, this, &CNewNewsWord::Tell);
  connect(&notifier_, &CDesktopNotifier::Activated, &frame_, &CMainFrame::RestoreFromTray);
  // Every change the tree shows may change the total; a burst of them is counted once.
  recount_.setSingleShot(true);
  recount_.setInterval(0);
  connect(&recount_, &QTimer::timeout, this, &CNewNewsWord::CountUnread);
  const QAbstractItemModel* tree = &frame_.Tree().Model();
  auto recount = [this] { recount_.start(); };
  connect(tree, &QAbstractItemModel::dataChanged, this, recount);
  connect(tree, &QAbstractItemModel::rowsInserted, this, recount);
  connect(tree, &QAbstractItemModel::rowsRemoved, this, recount);
  connect(tree, &QAbstractItemModel::modelReset, this, recount);
  CountUnread();
}

void CNewNewsWord::ChannelFinished(const ChannelResult& result) {
  // Also a channel without news may be the cycle's last.
  burstEnd_.start();
  if (result.itemsStored <= 0) return;
  newItems_ += result.itemsStored;
  // A channel the tree no longer shows is named by its address.
  const QString name = ShownFromGb(result.name.empty() ? result.url : result.name);
  if (!sources_.contains(name)) sources_ << name;
}

void CNewNewsWord::Tell() {
  // The tick that ended this burst has handed the cycle's next channel over, if there is one.
  if (app_.RefreshRequested() || !app_.RefreshAllEnabled() || newItems_ == 0) return;
  const NewNewsText text = DescribeNewNews(newItems_, sources_);
  newItems_ = 0;
  sources_.clear();
  if (Watched() || ReadSetting(profile_, settings::kNotifyNewNews) == 0) return;
  notifier_.Notify(text.summary, text.body);
}

bool CNewNewsWord::Watched() const {
  return frame_.isVisible() && !frame_.isMinimized() && frame_.isActiveWindow();
}

void CNewNewsWord::CountUnread() {
  // A channel the tree shows in two places is counted once.
  std::set<std::string> counted;
  int unread = 0;
  for (const ChannelEntry& channel : app_.Views().channels.CopyAll()) {
    if (counted.insert(channel.address).second) unread += channel.unread;
  }
  frame_.Tray().SetUnreadTotal(unread);
}

}  // namespace quorlane
