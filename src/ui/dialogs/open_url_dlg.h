// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QDialog>

#include "base/profile.h"

namespace quorlane {

// Asks for a channel group file in the file browser; empty when the user cancels. To save, it
// offers "Quorlane.opml" and asks before an existing file is overwritten.
QString AskChannelGroupFile(QWidget* parent, bool save);

// Asks for the file name or address of a channel group, offering the typed addresses; the
// history goes back to the profile when the dialog goes, whichever button closed it.
class COpenUrlDlg : public QDialog {
  Q_OBJECT

 public:
  COpenUrlDlg(Profile& profile, QWidget* parent);
  ~COpenUrlDlg() override;

  // What the user chose; empty when cancelled.
  const QString& Result() const { return result_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  void Browse();

  Profile& profile_;
  QComboBox* address_;
  QString result_;
};

}  // namespace quorlane
