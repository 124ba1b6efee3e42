// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <string>

#include "core/commands/channel_options.h"
#include "core/runtime/vellora_app.h"

namespace quorlane {

// A channel's properties: its own refresh period and its reading of Traditional Chinese, each
// either the channel's own choice or "默认", the settings', which the dialog shows. OK stores
// them when the period is good; Cancel changes nothing.
class CChannelPropsDlg : public QDialog {
  Q_OBJECT

 public:
  // The channel of url (name and url in GB2312) with the options it chose so far.
  CChannelPropsDlg(CVelloraApp& app, std::string url, const std::string& name, ChannelOptions own,
                   QWidget* parent);

 public slots:
  void accept() override;

 private:
  CVelloraApp& app_;
  const std::string url_;
  const ChannelOptions own_;
  QLineEdit* period_;
  QComboBox* conversion_;
};

}  // namespace quorlane
