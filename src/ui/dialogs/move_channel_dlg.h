// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include "core/commands/channel_commands.h"

namespace quorlane {

// "移动到...": the directory tree of the channel database, "我的新闻" (the top level) first, with
// the directory the channel stands in selected; OK once another one is chosen.
class CMoveChannelDlg : public QDialog {
  Q_OBJECT

 public:
  CMoveChannelDlg(ChannelsAccess& channels, const QString& channelName, int standsIn, QWidget* parent);

  // The chosen directory's number; 0 for the top level.
  int Directory() const;

 private:
  void OnSelectionChanged();

  const int standsIn_;
  QTreeWidget* tree_;
  QPushButton* ok_ = nullptr;
};

}  // namespace quorlane
