// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QLineEdit>

#include "base/credentials.h"

namespace quorlane {

// Asks for a user name and password for a server that answered 401. The password is masked;
// what the user typed goes to the request only and is never stored or logged.
class CCredentialsDlg : public QDialog {
  Q_OBJECT

 public:
  CCredentialsDlg(const QString& server, QWidget* parent);
  ~CCredentialsDlg() override;

  // The typed texts, moved out and wiped from the fields.
  void TakeCredentials(Credentials& credentials);

 private:
  QLineEdit* name_;
  QLineEdit* password_;
};

// The prompt of the direct fetch: the dialog above, shown on the window's thread whichever
// thread the fetch runs on.
class CDialogCredentialsPrompt final : public CredentialsPrompt {
 public:
  explicit CDialogCredentialsPrompt(QWidget* parent) : parent_(parent) {}
  bool AskCredentials(std::string_view server, Credentials& credentials) override;

 private:
  QWidget* parent_;
};

}  // namespace quorlane
