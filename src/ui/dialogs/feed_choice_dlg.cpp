// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/feed_choice_dlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/gb_text.h"
#include "ui/dialogs/dialog_header.h"

namespace quorlane {

// Fills a list with a row per announced feed and a last row for the page itself, and reports the
// pick as an address. The caller runs the dialog first and then asks Choice.
CFeedChoiceDlg::CFeedChoiceDlg(const QString& page, const std::vector<AnnouncedFeed>& feeds, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("选择新闻源"));
  list_->setObjectName("feeds");
  auto* label = new QLabel(QStringLiteral("网页 %1 提供以下新闻源，请选择要订阅的一个(&F):").arg(page), this);
  label->setWordWrap(true);
  label->setBuddy(list_);
  for (const AnnouncedFeed& feed : feeds) {
    const QString url = FromGb(feed.url);
    auto* row = new QListWidgetItem(feed.title.empty() ? url : FromGb(feed.title) + "  " + url, list_);
    row->setData(Qt::UserRole, url);
  }
  // This row stores nothing under UserRole, so Choice turns the invalid variant into an empty
  // string. It is added even when feeds is empty, so there is a row 0 to select.
  new QListWidgetItem(QStringLiteral("不订阅新闻源，按门户网站订阅这个网页"), list_);
  list_->setCurrentRow(0);
  QDialogButtonBox* buttons = NewOkCancelButtons(this);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  resize(520, 280);
  list_->setFocus();
}

QString CFeedChoiceDlg::Choice() const {
  const QListWidgetItem* row = list_->currentItem();
  return row == nullptr ? QString() : row->data(Qt::UserRole).toString();
}

}  // namespace quorlane
