// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/import_opml_dlg.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>

#include "core/commands/document_source.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/open_url_dlg.h"

namespace quorlane {

// Loads a channel group in the background, shows it as a tree of tick boxes and subscribes the
// ticked channels. The constructor ends by starting the first Load; OpenOther can start another in
// the same window. A finished load goes to Show, which fills the tree and channels_ together, and
// accept gets from a ticked row back to its channel by the index the row holds. While loader_
// runs, SetLoading disables the controls except Cancel.
CImportOpmlDlg::CImportOpmlDlg(CVelloraApp& app, const QString& address, QWidget* parent)
    : QDialog(parent),
      app_(app),
      prompt_(this),
      loader_(new CBackgroundTask(this)),
      list_(new QTreeWidget(this)),
      open_(new QPushButton(QStringLiteral("打开(&B)..."), this)),
      all_(new QPushButton(QStringLiteral("全选(&A)"), this)),
      none_(new QPushButton(QStringLiteral("全不选(&N)"), this)),
      ok_(new QPushButton(QStringLiteral("确定(&O)"), this)),
      skippedNote_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("订阅频道组"));
  list_->setObjectName("channels");
  open_->setObjectName("open");
  all_->setObjectName("selectAll");
  none_->setObjectName("selectNone");
  ok_->setObjectName("ok");
  skippedNote_->setObjectName("skipped");
  skippedNote_->hide();
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName("cancel");
  list_->setHeaderHidden(true);
  auto* label = new QLabel(QStringLiteral("频道组:"), this);
  label->setBuddy(list_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open_);
  buttons->addWidget(all_);
  buttons->addWidget(none_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(skippedNote_);
  layout->addLayout(buttons);
  resize(640, 400);
  connect(open_, &QPushButton::clicked, this, &CImportOpmlDlg::OpenOther);
  connect(all_, &QPushButton::clicked, this, [this] { TickAll(Qt::Checked); });
  connect(none_, &QPushButton::clicked, this, [this] { TickAll(Qt::Unchecked); });
  connect(ok_, &QPushButton::clicked, this, &CImportOpmlDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CImportOpmlDlg::reject);
  // Connected before the Load below, so that a change signalled as the first load starts is not
  // missed.
  connect(loader_, &CBackgroundTask::RunningChanged, this, &CImportOpmlDlg::SetLoading);
  list_->setFocus();
  Load(address);
}

void CImportOpmlDlg::Load(const QString& address) {
  // The old group goes before the new one is known: after a load that fails, the dialog is empty
  // and accept has nothing to subscribe.
  list_->clear();
  channels_.clear();
  skipped_ = 0;
  skippedNote_->hide();
  // The first callback fills these two and the second reads them. Shared ownership keeps them
  // alive after Load has returned.
  auto group = std::make_shared<OpmlGroup>();
  auto read = std::make_shared<bool>(false);
  const std::string place = ToGb(address);
  loader_->Start(
      [this, place, group, read](const TransferLimits& limits) {
        std::string document;
        *read = ReadDocumentFrom(place, document, prompt_, limits).read;
        if (*read) *group = ReadOpmlGroup(document);
      },
      [this, address, group, read] {
        // A document that was read but counts no entries gets the same message as one that could
        // not be read.
        if (!*read || group->read == 0) {
          CMessageBox::Inform(this, QStringLiteral("输入的 OPML 文件名或 Internet 地址不正确。"));
          return;
        }
        Show(address, *group);
      });
}

void CImportOpmlDlg::Show(const QString& address, const OpmlGroup& group) {
  // The root has neither a check box nor an index, so ChannelRows passes over it.
  auto* top = new QTreeWidgetItem(list_, {group.title.empty() ? address : FromGb(group.title)});
  const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
  // The row of each folder, by its path of names: a folder that comes again in the file is one row.
  std::map<std::vector<std::string>, QTreeWidgetItem*> folderRows;
  for (size_t i = 0; i < group.channels.size(); ++i) {
    const GroupChannel& channel = group.channels[i];
    QTreeWidgetItem* parent = top;
    std::vector<std::string> path;
    for (const std::string& folder : channel.folders) {
      path.push_back(folder);
      // A reference into the map: a new path is inserted as null and filled in place below.
      // Folders {A, B} and then {A, C} give one row for A with B and C under it, while a B under
      // another folder is a row of its own because the whole path is the key.
      QTreeWidgetItem*& row = folderRows[path];
      if (row == nullptr) {
        row = new QTreeWidgetItem(parent, {FromGb(folder)});
        row->setIcon(0, folderIcon);
        // Ticking a folder ticks its channels; its box shows theirs.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        row->setCheckState(0, Qt::Unchecked);
        row->setExpanded(true);
      }
      parent = row;
    }
    auto* row = new QTreeWidgetItem(parent, {FromGb(channel.name)});
    // The index is the same in channels_, which is copied from this list below. Folder rows get no
    // such value, and ChannelRows tells the two apart by that.
    row->setData(0, Qt::UserRole, static_cast<int>(i));
    row->setCheckState(0, Qt::Unchecked);
  }
  channels_ = group.channels;
  // With 12 entries read and 9 channels kept, 3 were skipped.
  skipped_ = group.read - static_cast<int>(group.channels.size());
  if (skipped_ > 0) {
    skippedNote_->setText(
        QStringLiteral("%1 个条目不是 http 或 https 频道，或名称、地址太长，没有列出。").arg(skipped_));
    skippedNote_->show();
  }
  top->setExpanded(true);
  list_->setCurrentItem(top);
  list_->setFocus();
}

std::vector<QTreeWidgetItem*> CImportOpmlDlg::ChannelRows() const {
  std::vector<QTreeWidgetItem*> rows;
  for (QTreeWidgetItemIterator it(list_); *it != nullptr; ++it) {
    // The test is for a stored value, not for its size: the first channel holds index 0, which is
    // valid too.
    if ((*it)->data(0, Qt::UserRole).isValid()) rows.push_back(*it);
  }
  return rows;
}

void CImportOpmlDlg::TickAll(Qt::CheckState state) {
  // Only channel rows are set; the folder boxes follow from their children through
  // ItemIsAutoTristate.
  for (QTreeWidgetItem* row : ChannelRows()) row->setCheckState(0, state);
}

void CImportOpmlDlg::SetLoading(bool loading) {
  for (QWidget* control : std::initializer_list<QWidget*>{list_, open_, all_, none_, ok_}) {
    control->setEnabled(!loading);
  }
  // While OK was disabled, Cancel, the one button left, may have become the default button when
  // the dialog was shown, and keeps that when the focus goes to the list before the window is
  // active. Enter is OK again.
  if (!loading) ok_->setDefault(true);
}

void CImportOpmlDlg::OpenOther() {
  QString address;
  {
    // The inner block destroys the address dialog before Load starts.
    COpenUrlDlg ask(app_.Settings(), this);
    if (ask.exec() == QDialog::Accepted) address = ask.Result();
  }
  // A cancelled dialog and an empty result both leave the group on show as it is.
  if (!address.isEmpty()) Load(address);
}

void CImportOpmlDlg::accept() {
  // A public slot can be called without ok_, which is disabled during a load; the tree has no
  // settled content then.
  if (loader_->Running()) return;
  // In file order, whatever folder rows the tree puts first.
  std::vector<size_t> indexes;
  for (const QTreeWidgetItem* row : ChannelRows()) {
    if (row->checkState(0) == Qt::Checked) indexes.push_back(row->data(0, Qt::UserRole).toUInt());
  }
  // Tree order differs from file order when folders are mixed: channel 0 in folder A, 1 at the top
  // and 2 in A come from ChannelRows as 0, 2, 1.
  std::sort(indexes.begin(), indexes.end());
  std::vector<GroupChannel> ticked;
  ticked.reserve(indexes.size());
  for (const size_t i : indexes) ticked.push_back(channels_[i]);
  if (!ticked.empty()) {
    ImportResult result = SubscribeChannelList(app_.Channels(), ticked);
    // SubscribeChannelList is given the ticked channels only, so the entries left out by the load
    // are added here for the summary.
    result.skipped = skipped_;
    // On a failure nothing was subscribed; the tree is reloaded all the same.
    if (result.store.Ok()) {
      CMessageBox::Inform(this, FromGb(ImportSummary(result)));
    } else {
      CMessageBox::InformOnFailure(this, result.store);
    }
    CMessageBox::InformOnFailure(this, app_.ReloadChannelTree());
  }
  QDialog::accept();
}

void CImportOpmlDlg::reject() {
  // Escape and the window's close button come here as well, so they too stop a running load and
  // leave the dialog open.
  if (loader_->Running()) {
    loader_->Cancel();
    return;
  }
  QDialog::reject();
}

}  // namespace quorlane
