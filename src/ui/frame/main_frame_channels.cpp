// SPDX-License-Identifier: GPL-3.0-or-later
// The window's channel properties and the moves of channels to other directories, by the menus'
// "移动到..." and by a drop in the tree.
#include <algorithm>

#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/channel_props_dlg.h"
#include "ui/dialogs/move_channel_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

namespace quorlane {

namespace {

// Shows a channel's properties and moves channels between directories of the tree. Both begin with
// a tree row, from which a copy of the channel's entry is taken; its address then stands for the
// channel, because a move builds the tree again and row numbers change. The menu command asks for
// the directory in a dialog and goes on to MoveChannelTo, which has the core do the move, selects
// the channel's row and reports a failure.
const QString kTopLevel = QStringLiteral("我的新闻");

// The name of the directory of this number as the tree shows it.
QString DirectoryName(const CReportModel& tree, int number) {
  if (number == 0) return kTopLevel;
  for (int row = 0; row < tree.RowCount(); ++row) {
    // Only a row without an address is a directory; a channel row with the same item data is
    // passed over.
    if (tree.ItemData(row) == number && tree.Text(row, tree_column::kAddress).empty())
      return ShownFromGb(tree.Text(row, tree_column::kName));
  }
  // A directory without a row is named by its number, so 7 gives "7" and a failure message still
  // has something to show.
  return QString::number(number);
}

// The placeholders are numbered, so %1 is the channel and %2 the directory wherever they stand in
// the sentence. A successful move gives an empty string.
QString MoveFailure(const MoveResult& result, const QString& channel, const QString& directory) {
  switch (result.status) {
    case MoveStatus::kMoved:
      break;
    case MoveStatus::kDuplicate:
      return QStringLiteral("「%2」中已有相同名称或地址的频道，频道「%1」没有移动。").arg(channel, directory);
    case MoveStatus::kNoDirectory:
      return QStringLiteral("目录「%2」已不存在，频道「%1」没有移动。").arg(channel, directory);
    case MoveStatus::kNoChannel:
    case MoveStatus::kAmbiguous:
      return QStringLiteral("频道「%1」已不在原来的目录中，没有移动。").arg(channel);
    case MoveStatus::kStoreFailed:
      return QString::fromStdString(result.message);
  }
  return {};
}

}  // namespace

void CMainFrame::DefineChannelCommands() {
  CCommandTable& c = *commands_;
  c.Define(ID_CHANNEL_PROPERTIES,
           {[this] { OpenChannelProperties(); }, [this] { return TreeRowIsChannel(0); }});
  // Like the channel dialog, not while a list load reads the tree's channels.
  c.Define(ID_CHANNEL_MOVE,
           {[this] { ChooseChannelDirectory(); }, [this] { return TreeRowIsChannel(0) && !app_.Loading(); }});
}

// Directories "A" and "B" with channel "C" give "A│B│C"; a channel without directories gives its
// name alone.
void CMainFrame::ShowChannelCaption(const ChannelEntry& channel) {
  QString path;
  for (const std::string& directory : channel.directories)
    path += ShownFromGb(directory) + QStringLiteral("│");
  SetCaption(path + ShownFromGb(channel.name));
}

void CMainFrame::OpenChannelProperties() {
  const std::optional<ChannelEntry> channel =
      app_.Views().channels.CopyAt(app_.Views().channelTree.FirstSelected());
  if (!channel) return;
  StoreRead<ChannelOptions> own = app_.ChannelOptionsOf(channel->address);
  if (!own.store.Ok()) {
    CMessageBox::InformOnFailure(this, own.store);
    return;
  }
  CChannelPropsDlg(app_, channel->address, channel->name, std::move(own.value), this).exec();
}

void CMainFrame::ChooseChannelDirectory() {
  const int row = app_.Views().channelTree.FirstSelected();
  const std::optional<ChannelEntry> channel = app_.Views().channels.CopyAt(row);
  if (!channel) return;
  CMoveChannelDlg choose(app_.Channels(), ShownFromGb(channel->name), tree_->DirectoryAt(row), this);
  if (choose.exec() == QDialog::Accepted) MoveChannelTo(row, choose.Directory());
}

void CMainFrame::MoveChannelTo(int channelRow, int directory) {
  // The command's own rule was checked before the directory dialog opened, and a load may have
  // started since.
  if (app_.Loading()) {
    statusBar_->showMessage(QStringLiteral("正在读取新闻列表，读取结束后才能移动频道。"));
    return;
  }
  const std::optional<ChannelEntry> channel = app_.Views().channels.CopyAt(channelRow);
  if (!channel) return;
  // Must be read before the move, while channelRow still belongs to this channel.
  const int from = tree_->DirectoryAt(channelRow);
  // A channel of one address in several directories leaves the one of this row.
  const std::vector<ChannelEntry> before = app_.Views().channels.CopyAll();
  const auto alike = std::count_if(before.begin(), before.end(), [&](const ChannelEntry& entry) {
    return entry.address == channel->address;
  });
  // The source directory is passed only when the address alone is ambiguous: listed in directories
  // 2 and 5 and moved from the row in 5, alike is 2 and 5 is passed.
  const MoveResult result =
      app_.MoveChannel(channel->address, directory, alike > 1 ? std::optional(from) : std::nullopt);
  const bool moved = result.status == MoveStatus::kMoved;
  // The tree was built again: the channel's row where it now stands, else its first.
  const std::vector<ChannelEntry> after = app_.Views().channels.CopyAll();
  // After a failure the channel is looked for where it was, so the selection returns to the row
  // the user acted on.
  const int standsIn = moved ? directory : from;
  const auto same = [&](const ChannelEntry& entry) { return entry.address == channel->address; };
  auto now = std::find_if(after.begin(), after.end(), [&](const ChannelEntry& entry) {
    return same(entry) && tree_->DirectoryAt(entry.row) == standsIn;
  });
  if (now == after.end()) now = std::find_if(after.begin(), after.end(), same);
  if (now != after.end()) {
    CReportModel& tree = app_.Views().channelTree;
    tree.SelectOnly(now->row);
    tree.EnsureVisible(now->row);
    // The caption belongs to the current channel, so moving another one leaves it alone.
    if (moved && now->address == app_.Current().Get()) ShowChannelCaption(*now);
  }
  // Before the message box, which blocks until it is answered, so the commands already match the
  // new selection.
  commands_->Update();
  if (!moved) {
    CMessageBox::Inform(this, MoveFailure(result, ShownFromGb(channel->name),
                                          DirectoryName(app_.Views().channelTree, directory)));
  }
}

}  // namespace quorlane
