// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/settings_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "base/settings.h"
#include "core/commands/settings_check.h"
#include "core/display/search_service.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/dialog_header.h"

namespace quorlane {

namespace {

// Builds a one-page settings form from the profile's values and writes them back when the user
// accepts valid input. The constructor reads the settings, lays out the widgets and then sets the
// dependent states: the period box is enabled in automatic mode, the length box while full-text
// download is ticked. Two click handlers keep these pairs in step while the dialog is open. On OK,
// accept() parses the three number boxes, has them checked together, and either reports the
// problems and stays open or writes all the values and closes. Cancel goes straight to
// QDialog::reject, so nothing is written.
QLineEdit* NumberEdit(QWidget* parent, const char* name, int value) {
  auto* edit = new QLineEdit(QString::number(value), parent);
  edit->setObjectName(name);
  edit->selectAll();
  return edit;
}

// The label takes the buddy's parent, so both belong to the dialog. The letter after & becomes a
// key that moves the focus to the buddy: Alt+T reaches the thread box.
QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, buddy->parentWidget());
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CSettingsDlg::CSettingsDlg(Profile& profile, QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      pages_(new QTreeWidget(this)),
      threads_(NumberEdit(this, "threads", ReadSetting(profile, settings::kThreadNumber))),
      manual_(new QRadioButton(QStringLiteral("手动"), this)),
      automatic_(new QRadioButton(QStringLiteral("自动"), this)),
      period_(NumberEdit(this, "period", ReadSetting(profile, settings::kDownPeriod))),
      fullText_(new QCheckBox(QStringLiteral("全文下载(&F):"), this)),
      length_(NumberEdit(this, "length", ReadSetting(profile, settings::kRssMinLenValue))) {
  setWindowTitle(QStringLiteral("设置"));
  pages_->setObjectName("pages");
  manual_->setObjectName("manual");
  automatic_->setObjectName("automatic");
  fullText_->setObjectName("fullText");
  pages_->setHeaderHidden(true);
  pages_->setRootIsDecorated(false);
  // Naming the tree as parent both adds the item to it and hands over ownership.
  auto* page = new QTreeWidgetItem(pages_, {QStringLiteral("系统")});
  page->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
  pages_->setCurrentItem(page);
  QLabel* header = NewDialogHeader(this);
  header->setText(QStringLiteral(" 系统"));

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(QStringLiteral("最大线程数(&T):"), threads_), 0, 0);
  grid->addWidget(threads_, 0, 1);
  // Both radio buttons have the dialog as parent, which makes them exclusive: checking one
  // unchecks the other, so it is enough to ask automatic_ for the mode.
  auto* modes = new QHBoxLayout;
  modes->addWidget(manual_);
  modes->addWidget(automatic_);
  modes->addStretch();
  grid->addLayout(modes, 1, 1);
  grid->addWidget(BuddyLabel(QStringLiteral("下载周期(&P):"), period_), 2, 0);
  grid->addWidget(period_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 2, 2);
  grid->addWidget(fullText_, 3, 0);
  auto* length = new QHBoxLayout;
  length->addWidget(new QLabel(QStringLiteral("聚合文章长度小于"), this));
  length->addWidget(length_);
  length->addWidget(new QLabel(QStringLiteral("时全文下载"), this));
  // Spans two columns, so the sentence around the length box also uses the column that holds the
  // minutes label above.
  grid->addLayout(length, 3, 1, 1, 2);
  // What an item's page shows: the search service of its form, and whether its remote pictures load.
  search_ = new QComboBox(this);
  search_->setObjectName("searchService");
  // The key is kept as each item's data beside its caption, and accept() stores that key. A stored
  // key that matches no choice leaves the first item current, and OK then writes the first item's
  // key.
  const std::string service = ReadSetting(profile, settings::SearchServiceKey());
  for (const SearchServiceChoice& choice : SearchServiceChoices()) {
    // Passing the sizes along means that neither text has to end in a zero byte.
    search_->addItem(QString::fromUtf8(choice.caption.data(), static_cast<qsizetype>(choice.caption.size())),
                     QString::fromUtf8(choice.key.data(), static_cast<qsizetype>(choice.key.size())));
    if (choice.key == service) search_->setCurrentIndex(search_->count() - 1);
  }
  grid->addWidget(BuddyLabel(QStringLiteral("网页搜索(&W):"), search_), 4, 0);
  grid->addWidget(search_, 4, 1, 1, 2);
  remoteImages_ = new QCheckBox(QStringLiteral("载入远程图片(&I)"), this);
  remoteImages_->setObjectName("remoteImages");
  remoteImages_->setChecked(ReadSetting(profile, settings::kLoadRemoteImages) != 0);
  grid->addWidget(remoteImages_, 5, 1, 1, 2);
  notify_ = new QCheckBox(QStringLiteral("有新闻时在桌面上通知(&N)"), this);
  notify_->setObjectName("notifyNewNews");
  notify_->setChecked(ReadSetting(profile, settings::kNotifyNewNews) != 0);
  grid->addWidget(notify_, 6, 1, 1, 2);
  keepDays_ = new QSpinBox(this);
  keepDays_->setObjectName("keepReadDays");
  // The range comes before the value, because a spin box cuts a value to its current range: a
  // stored 365 set first would become 99, the default maximum.
  keepDays_->setRange(settings::kKeepReadDays.minimum, settings::kKeepReadDays.maximum);
  // The word is shown in place of number and suffix when the value equals the range's minimum, so
  // it fits its meaning as long as that minimum is 0.
  keepDays_->setSpecialValueText(QStringLiteral("永久"));  // 0: read news is never removed
  keepDays_->setSuffix(QStringLiteral(" 天"));
  keepDays_->setValue(ReadSetting(profile, settings::kKeepReadDays));
  grid->addWidget(BuddyLabel(QStringLiteral("已读新闻保留天数(&R):"), keepDays_), 7, 0);
  grid->addWidget(keepDays_, 7, 1);
  auto* tips = new QLabel(
      QStringLiteral(
          "提示:\n\n． 如果软件运行时系统变慢，请将线程数目调小\n\n． 改变下载周期会改变软件更新新闻"
          "的速度\n\n． 下载模式如设置为手动，请从主画面频道树的右键菜单中启动下载"),
      this);
  tips->setWordWrap(true);

  auto* right = new QVBoxLayout;
  right->addWidget(header);
  right->addLayout(grid);
  right->addWidget(tips);
  right->addStretch();
  auto* panes = new QHBoxLayout;
  panes->addWidget(pages_, 1);
  panes->addWidget(NewSunkenSeparator(this));
  panes->addLayout(right, 3);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("ok");
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes);
  layout->addWidget(buttons);
  resize(560, 340);
  ChainTabOrder({pages_, threads_, manual_, automatic_, period_, fullText_, length_, search_, remoteImages_,
                 notify_, keepDays_});

  // The clicked signal comes from the user's clicks and not from setChecked(), so the initial
  // states set below do not run the handlers and have to enable the boxes themselves.
  connect(manual_, &QRadioButton::clicked, this, &CSettingsDlg::OnModeClicked);
  connect(automatic_, &QRadioButton::clicked, this, &CSettingsDlg::OnModeClicked);
  connect(fullText_, &QCheckBox::clicked, this, &CSettingsDlg::OnFullTextClicked);

  threads_->setFocus();
  (ReadSetting(profile, settings::kAutomatic) != 0 ? automatic_ : manual_)->setChecked(true);
  // Enabled before it is given the focus, since a disabled box cannot take it. In automatic mode
  // the period box thus takes the focus over from the thread box.
  period_->setEnabled(automatic_->isChecked());
  if (automatic_->isChecked()) period_->setFocus();
  fullText_->setChecked(ReadSetting(profile, settings::kRssMinLenEnable) != 0);
  length_->setEnabled(fullText_->isChecked());
}

void CSettingsDlg::OnModeClicked() {
  period_->setEnabled(automatic_->isChecked());
  if (automatic_->isChecked()) period_->setFocus();
}

// After unticking, the length box is disabled and setFocus() has no effect on it; after ticking,
// the old number is selected so that typing replaces it.
void CSettingsDlg::OnFullTextClicked() {
  length_->setEnabled(fullText_->isChecked());
  length_->selectAll();
  length_->setFocus();
}

void CSettingsDlg::accept() {
  // All three numbers are parsed, checked and written whatever the mode, also when the period or
  // length box is disabled; the check is not told which of them are in use.
  const int threads = LeadingNumber(ToGb(threads_->text()));
  const int period = LeadingNumber(ToGb(period_->text()));
  const int length = LeadingNumber(ToGb(length_->text()));
  const std::vector<std::string> problems = CheckDownloadSettings(threads, period, length);
  for (const std::string& problem : problems) CMessageBox::Inform(this, FromGb(problem));
  // Returning before the first write keeps the profile unchanged and the dialog open with the
  // user's input, so the settings are stored together or not at all.
  if (!problems.empty()) return;
  WriteSetting(profile_, settings::kAutomatic, automatic_->isChecked() ? 1 : 0);
  WriteSetting(profile_, settings::kThreadNumber, threads);
  WriteSetting(profile_, settings::kDownPeriod, period);
  WriteSetting(profile_, settings::kRssMinLenEnable, fullText_->isChecked() ? 1 : 0);
  WriteSetting(profile_, settings::kRssMinLenValue, length);
  WriteSetting(profile_, settings::SearchServiceKey(), search_->currentData().toString().toStdString());
  WriteSetting(profile_, settings::kLoadRemoteImages, remoteImages_->isChecked() ? 1 : 0);
  WriteSetting(profile_, settings::kNotifyNewNews, notify_->isChecked() ? 1 : 0);
  WriteSetting(profile_, settings::kKeepReadDays, keepDays_->value());
  QDialog::accept();
}

}  // namespace quorlane
