// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/open_url_dlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/commands/typed_urls.h"
#include "ui/common/gb_text.h"
#include "ui/dialogs/dialog_header.h"

namespace quorlane {

namespace {

// Lets the user pick a channel group file, either straight from a file browser or through a dialog
// with an editable box of earlier addresses. The box itself holds the history: the constructor
// fills it from the profile, Browse() and accept() put new entries at its front, and the
// destructor writes its entries back. The outcome travels separately in result_, which accept()
// and reject() set before the base class closes the dialog.
std::vector<std::string> Entries(const QComboBox* box) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) entries.push_back(ToGb(box->itemText(i)));
  return entries;
}

}  // namespace

QString AskChannelGroupFile(QWidget* parent, bool save) {
  QFileDialog dialog(parent);
  dialog.setObjectName("channelGroupFileDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QStringLiteral("频道组文件 (*.xml *.opml)"));
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QStringLiteral("Quorlane.opml"));
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

COpenUrlDlg::COpenUrlDlg(Profile& profile, QWidget* parent)
    : QDialog(parent), profile_(profile), address_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("打开..."));
  address_->setObjectName("address");
  address_->setEditable(true);
  // Enter in the box adds nothing by itself; accept() decides whether the text becomes an entry.
  address_->setInsertPolicy(QComboBox::NoInsert);
  address_->setMinimumWidth(320);
  for (const std::string& url : LoadTypedUrls(profile_)) address_->addItem(FromGb(url));
  // The first item added to an empty box becomes the current one, so the index is cleared to open
  // with no address filled in.
  address_->setCurrentIndex(-1);
  auto* label = new QLabel(QStringLiteral("打开:"), this);
  label->setBuddy(address_);
  QDialogButtonBox* buttons = NewOkCancelButtons(this);
  QPushButton* browse = buttons->addButton(QStringLiteral("浏览(&B)..."), QDialogButtonBox::ActionRole);
  browse->setObjectName("browse");
  connect(browse, &QPushButton::clicked, this, &COpenUrlDlg::Browse);
  auto* line = new QHBoxLayout;
  line->addWidget(label);
  line->addWidget(address_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("请键入频道组 OPML 文档的地址，Quorlane 将为您打开它。"), this));
  layout->addLayout(line);
  layout->addWidget(buttons);
  move(20, 40);
  address_->setFocus();
}

// The child widgets are deleted by the base class after this body, so address_ can still be read
// here.
COpenUrlDlg::~COpenUrlDlg() { SaveTypedUrls(profile_, Entries(address_)); }

void COpenUrlDlg::Browse() {
  const QString path = AskChannelGroupFile(this, false);
  if (path.isEmpty()) return;
  address_->insertItem(0, path);
  // Making the new item current puts the path in the edit field, where accept() reads it.
  address_->setCurrentIndex(0);
  result_ = path;
}

void COpenUrlDlg::accept() {
  result_ = address_->currentText();
  if (!HasEntryStartingWith(Entries(address_), ToGb(result_))) address_->insertItem(0, result_);
  QDialog::accept();
}

void COpenUrlDlg::reject() {
  result_.clear();
  QDialog::reject();
}

}  // namespace quorlane
