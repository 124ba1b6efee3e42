// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/move_channel_dlg.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/dialog_header.h"

namespace quorlane {

namespace {
// Shows the directories as a tree and lets the user pick one other than the one the channel stands
// in. The constructor reads the nodes, builds the items and selects the present directory; after
// that, each change of selection runs OnSelectionChanged, which decides whether OK is enabled.
// Nothing is moved here: the caller reads Directory once the dialog is accepted.
constexpr int kDirectoryRole = Qt::UserRole;  // the node's directory number
}  // namespace

CMoveChannelDlg::CMoveChannelDlg(ChannelsAccess& channels, const QString& channelName, int standsIn,
                                 QWidget* parent)
    : QDialog(parent), standsIn_(standsIn), tree_(new QTreeWidget(this)) {
  setObjectName("moveChannel");
  setWindowTitle(QStringLiteral("移动频道"));
  tree_->setObjectName("directoryTree");
  tree_->setHeaderHidden(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* label = new QLabel(QStringLiteral("把频道「%1」移动到(&M):").arg(channelName), this);
  label->setBuddy(tree_);

  const StoreRead<std::vector<DirectoryNode>> read = ReadDirectoryNodes(channels, false);
  // What was read is offered; a failure is said.
  CMessageBox::InformOnFailure(this, read.store);
  // Item i belongs to node i, and node.parent is an index into the same list, so a parent must
  // come before its children. Parents -1, 0, 1 make a chain of three.
  std::vector<QTreeWidgetItem*> items;
  items.reserve(read.value.size());
  QTreeWidgetItem* current = nullptr;
  for (const DirectoryNode& node : read.value) {
    auto* item = node.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(items[node.parent]);
    item->setText(0, FromGb(node.name));
    item->setData(0, kDirectoryRole, node.directory);
    item->setIcon(0, style()->standardIcon(items.empty() ? QStyle::SP_DriveNetIcon : QStyle::SP_DirIcon));
    if (node.directory == standsIn && current == nullptr) current = item;
    items.push_back(item);
  }
  tree_->expandAll();

  QDialogButtonBox* buttons = NewOkCancelButtons(this);
  // Found by the name that NewOkCancelButtons sets; needed before OnSelectionChanged first runs.
  ok_ = buttons->findChild<QPushButton*>("ok");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(tree_);
  layout->addWidget(buttons);
  resize(320, 360);
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CMoveChannelDlg::OnSelectionChanged);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ok_->isEnabled()) accept();
  });
  if (current != nullptr) tree_->setCurrentItem(current);
  // If standsIn is not in the tree, nothing is selected and no signal comes; this call then
  // disables OK.
  OnSelectionChanged();
  tree_->setFocus();
}

int CMoveChannelDlg::Directory() const {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  return selected.isEmpty() ? standsIn_ : selected.front()->data(0, kDirectoryRole).toInt();
}

void CMoveChannelDlg::OnSelectionChanged() {
  ok_->setEnabled(!tree_->selectedItems().isEmpty() && Directory() != standsIn_);
}

}  // namespace quorlane
