// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/credentials_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace quorlane {

// Asks for the user name and password of a server and hands them to a caller that may be on
// another thread. AskCredentials() runs the dialog on the thread of parent_ and, after OK, has
// TakeCredentials() copy the fields out. After a cancel the caller's credentials stay as they
// were.
CCredentialsDlg::CCredentialsDlg(const QString& server, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(this)), password_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("输入网络密码"));
  setObjectName("credentialsDialog");
  name_->setObjectName("userName");
  password_->setObjectName("password");
  password_->setEchoMode(QLineEdit::Password);
  auto* form = new QFormLayout;
  auto* nameLabel = new QLabel(QStringLiteral("用户名(&U):"), this);
  nameLabel->setBuddy(name_);
  auto* passwordLabel = new QLabel(QStringLiteral("密码(&P):"), this);
  passwordLabel->setBuddy(password_);
  form->addRow(nameLabel, name_);
  form->addRow(passwordLabel, password_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("服务器 %1 要求用户名和密码。").arg(server), this));
  layout->addLayout(form);
  layout->addWidget(buttons);
  name_->setFocus();
}

// Empties the fields also after a cancel, when TakeCredentials() has not run.
CCredentialsDlg::~CCredentialsDlg() {
  name_->clear();
  password_->clear();
}

// Works once per dialog: the fields are emptied after the copy, so a second call would hand over
// empty strings.
void CCredentialsDlg::TakeCredentials(Credentials& credentials) {
  credentials.name = name_->text().toStdString();
  credentials.password = password_->text().toStdString();
  name_->clear();
  password_->clear();
}

bool CDialogCredentialsPrompt::AskCredentials(std::string_view server, Credentials& credentials) {
  const QString host = QString::fromUtf8(server.data(), static_cast<qsizetype>(server.size()));
  bool accepted = false;
  // Capturing by reference holds because both branches below return only after ask has finished.
  auto ask = [&] {
    CCredentialsDlg dialog(host, parent_);
    accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) dialog.TakeCredentials(credentials);
  };
  // A blocking queued call to the current thread would deadlock, so ask runs directly there. From
  // another thread the caller waits until the dialog closes, which needs the event loop of
  // parent_'s thread to be running.
  if (QThread::currentThread() == parent_->thread()) {
    ask();
  } else {
    QMetaObject::invokeMethod(parent_, ask, Qt::BlockingQueuedConnection);
  }
  return accepted;
}

}  // namespace quorlane
