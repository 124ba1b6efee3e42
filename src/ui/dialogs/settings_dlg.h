// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "base/profile.h"

namespace quorlane {

// The download settings: the thread count, the refresh mode and period, the full-text rule; the
// item pages' search service and remote pictures; the desktop notification of new news; and how
// long read news is kept.
// OK writes the values only when every check passes; each reader takes them at its next
// use, so a change holds at once.
class CSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  CSettingsDlg(Profile& profile, QWidget* parent);

 public slots:
  void accept() override;

 private:
  void OnModeClicked();
  void OnFullTextClicked();

  Profile& profile_;
  QTreeWidget* pages_;
  QLineEdit* threads_;
  QRadioButton* manual_;
  QRadioButton* automatic_;
  QLineEdit* period_;
  QCheckBox* fullText_;
  QLineEdit* length_;
  QComboBox* search_;
  QCheckBox* remoteImages_;
  QCheckBox* notify_;
  QSpinBox* keepDays_;
};

}  // namespace quorlane
