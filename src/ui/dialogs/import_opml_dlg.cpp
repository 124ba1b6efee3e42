// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/import_opml_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "core/commands/document_source.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/open_url_dlg.h"

namespace quorlane {

CImportOpmlDlg::CImportOpmlDlg(CVelloraApp& app, const QString& address, QWidget* parent)
    : QDialog(parent),
      app_(app),
      prompt_(this),
      loader_(new CBackgroundTask(this)),
      list_(new QTreeWidget(this)),
      open_(new QPushButton(QStringLiteral("打开(&B)..."), this)),
      ok_(new QPushButton(QStringLiteral("确定(&O)"), this)) {
  setWindowTitle(QStringLiteral("订阅频道组"));
  list_->setObjectName("channels");
  open_->setObjectName("open");
  ok_->setObjectName("ok");
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel->setObjectName("cancel");
  list_->setHeaderHidden(true);
  auto* label = new QLabel(QStringLiteral("频道组:"), this);
  label->setBuddy(list_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(640, 400);
  connect(open_, &QPushButton::clicked, this, &CImportOpmlDlg::OpenOther);
  connect(ok_, &QPushButton::clicked, this, &CImportOpmlDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CImportOpmlDlg::reject);
  connect(loader_, &CBackgroundTask::RunningChanged, this, &CImportOpmlDlg::SetLoading);
  list_->setFocus();
  Load(address);
}

void CImportOpmlDlg::Load(const QString& address) {
  list_->clear();
  channels_.clear();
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
        if (!*read || group->read == 0) {
          CMessageBox::Inform(this, QStringLiteral("输入的 OPML 文件名或 Internet 地址不正确。"));
          return;
        }
        Show(address, *group);
      });
}

void CImportOpmlDlg::Show(const QString& address, const OpmlGroup& group) {
  auto* top = new QTreeWidgetItem(list_, {group.title.empty() ? address : FromGb(group.title)});
  for (const GroupChannel& channel : group.channels) {
    auto* row = new QTreeWidgetItem(top, {FromGb(channel.name)});
    row->setCheckState(0, Qt::Unchecked);
  }
  channels_ = group.channels;
  top->setExpanded(true);
  list_->setCurrentItem(top);
  list_->setFocus();
}

void CImportOpmlDlg::SetLoading(bool loading) {
  for (QWidget* control : std::initializer_list<QWidget*>{list_, open_, ok_}) control->setEnabled(!loading);
  // While OK was disabled, Cancel, the one button left, may have become the default button when
  // the dialog was shown, and keeps that when the focus goes to the list before the window is
  // active. Enter is OK again.
  if (!loading) ok_->setDefault(true);
}

void CImportOpmlDlg::OpenOther() {
  QString address;
  {
    COpenUrlDlg ask(app_.Settings(), this);
    if (ask.exec() == QDialog::Accepted) address = ask.Result();
  }
  if (!address.isEmpty()) Load(address);
}

void CImportOpmlDlg::accept() {
  if (loader_->Running()) return;
  std::vector<GroupChannel> ticked;
  const QTreeWidgetItem* top = list_->topLevelItem(0);
  for (int i = 0; top != nullptr && i < top->childCount(); ++i) {
    if (top->child(i)->checkState(0) == Qt::Checked) ticked.push_back(channels_[static_cast<size_t>(i)]);
  }
  const ImportResult result = SubscribeChannelList(app_.Channels(), ticked);
  // On a failure nothing was subscribed; the tree is reloaded all the same.
  CMessageBox::InformOnFailure(this, result.store);
  if (!result.refused.empty()) CMessageBox::Inform(this, FromGb(RefusedNamesMessage(result.refused)));
  CMessageBox::InformOnFailure(this, app_.ReloadChannelTree());
  QDialog::accept();
}

void CImportOpmlDlg::reject() {
  if (loader_->Running()) {
    loader_->Cancel();
    return;
  }
  QDialog::reject();
}

}  // namespace quorlane
