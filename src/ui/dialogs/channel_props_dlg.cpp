// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/channel_props_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "base/settings.h"
#include "core/commands/settings_check.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/dialog_header.h"

namespace quorlane {

namespace {

// Shows and edits the options one channel has chosen for itself, where an unset option follows the
// settings. The constructor fills the fields from own_ and spells out the current defaults beside
// them. accept() reads the fields back into fresh options, compares them with own_ and passes a
// changed set to app_. The dialog closes once they are saved, unchanged or without a channel to
// belong to; a bad period or another failure leaves it open.
const QString kDefault = QStringLiteral("默认");

// The caption of each conversion, by the core's name.
QString ConversionCaption(std::string_view name) {
  if (name == "t2s") return QStringLiteral("繁体转简体");
  if (name == "tw2s") return QStringLiteral("台湾正体转简体");
  if (name == "tw2sp") return QStringLiteral("台湾正体转简体，并换用大陆常用词汇");
  if (name == "hk2s") return QStringLiteral("香港繁体转简体");
  // Any name not listed above is captioned as no conversion, so a further conversion needs its own
  // line here.
  return QStringLiteral("不转换");
}

// The buddy must already exist, as the label takes its parent. The letter after & in the text
// becomes a shortcut that moves the focus to the buddy: (&P) gives Alt+P.
QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, buddy->parentWidget());
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CChannelPropsDlg::CChannelPropsDlg(CVelloraApp& app, std::string url, const std::string& name,
                                   ChannelOptions own, QWidget* parent)
    : QDialog(parent),
      app_(app),
      url_(std::move(url)),
      own_(std::move(own)),
      period_(new QLineEdit(this)),
      conversion_(new QComboBox(this)) {
  setObjectName("channelProperties");
  setWindowTitle(QStringLiteral("频道属性"));
  period_->setObjectName("period");
  conversion_->setObjectName("conversion");
  const Profile& profile = app_.Settings();
  // Passing empty options yields what the settings alone give, whatever this channel has chosen.
  const EffectiveOptions defaults = EffectiveChannelOptions({}, profile);

  QLabel* header = NewDialogHeader(this);
  header->setText(" " + ShownFromGb(name));
  // Unlike the name above, the address keeps its character references as written, so a copied
  // address matches the stored one.
  auto* address = new QLabel(FromGb(url_), this);
  address->setObjectName("address");
  address->setTextInteractionFlags(Qt::TextSelectableByMouse);
  period_->setPlaceholderText(kDefault);
  if (own_.period) period_->setText(QString::number(*own_.period));
  period_->selectAll();
  // What "默认" stands for; in manual mode no period starts a download.
  QString periodNote = QStringLiteral("留空为默认：设置中的下载周期，现为 %1 分钟。").arg(defaults.period);
  if (ReadSetting(profile, settings::kAutomatic) == 0) {
    periodNote += QStringLiteral("\n下载模式现为手动，频道只在手动刷新时下载。");
  }
  auto* periodDefault = new QLabel(periodNote, this);
  periodDefault->setObjectName("defaultPeriod");
  periodDefault->setWordWrap(true);
  // The empty string as item data marks the default, which accept() reads as no choice of the
  // channel's own. The items added below carry the core's names as data, so captions can change
  // without touching what is stored.
  conversion_->addItem(QStringLiteral("默认（%1）").arg(ConversionCaption(defaults.conversion)), QString());
  for (std::string_view conversion : kConversionNames) {
    conversion_->addItem(ConversionCaption(conversion),
                         QString::fromLatin1(conversion.data(), static_cast<qsizetype>(conversion.size())));
  }
  if (own_.conversion) {
    // findData() gives -1 for a stored name that the list lacks; max() turns that into 0, the
    // default entry.
    conversion_->setCurrentIndex(
        std::max(0, conversion_->findData(QString::fromStdString(*own_.conversion))));
  }

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("地址:"), this), 0, 0);
  grid->addWidget(address, 0, 1, 1, 2);
  grid->addWidget(BuddyLabel(QStringLiteral("下载周期(&P):"), period_), 1, 0);
  grid->addWidget(period_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("分钟"), this), 1, 2);
  grid->addWidget(periodDefault, 2, 1, 1, 2);
  grid->addWidget(BuddyLabel(QStringLiteral("繁体中文(&T):"), conversion_), 3, 0);
  grid->addWidget(conversion_, 3, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addWidget(NewOkCancelButtons(this));
  resize(440, 220);
  period_->setFocus();
}

void CChannelPropsDlg::accept() {
  // Starts with nothing set; an option left so means the default.
  ChannelOptions options;
  const QString period = period_->text().trimmed();
  // The placeholder's word typed in by hand counts the same as an empty field.
  if (!period.isEmpty() && period != kDefault) {
    options.period = WholeNumber(ToGb(period));
    // Text that is no whole number and a number below the minimum are refused alike, before
    // anything is stored; the text is selected so that typing replaces it.
    if (!options.period || *options.period < kShortestChannelPeriod) {
      CMessageBox::Inform(
          this, QStringLiteral("频道的下载周期是 %1 分钟或更长的整数分钟数；留空则用默认的下载周期。")
                    .arg(kShortestChannelPeriod));
      period_->selectAll();
      period_->setFocus();
      return;
    }
  }
  if (const QString conversion = conversion_->currentData().toString(); !conversion.isEmpty()) {
    options.conversion = conversion.toStdString();
  }
  // With nothing changed the store is not touched, so OK cannot fail here.
  if (options == own_) {
    QDialog::accept();
    return;
  }
  const OptionsResult result = app_.SetChannelOptions(url_, options);
  if (result.status == OptionsStatus::kSaved) {
    QDialog::accept();
  } else if (result.status == OptionsStatus::kNoChannel) {
    // Another try could not succeed without the channel, so the dialog closes as rejected, while
    // the failures below keep it open with its input.
    CMessageBox::Inform(this, QStringLiteral("这个频道已被删除，属性没有保存。"));
    reject();
  } else {
    // A store failure, in the core's words, which the box says in Chinese.
    CMessageBox::Inform(this, result.status == OptionsStatus::kStoreFailed
                                  ? QString::fromStdString(result.message)
                                  : FromGb(DescribeOptionsFailure(result)));
  }
}

}  // namespace quorlane
