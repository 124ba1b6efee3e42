// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include "core/runtime/store_result.h"

namespace quorlane {

// Every message box of the program, titled "提示信息". A message of the core is shown in Chinese
// (ChineseText). Tests answer the next boxes in advance; they are then not shown, and their
// texts, as they would be shown, are kept for them to read.
class CMessageBox {
 public:
  // A Yes/No question; true for Yes.
  [[nodiscard]] static bool AskYesNo(QWidget* parent, const QString& text);
  static void Inform(QWidget* parent, const QString& text);
  // Says why a store step failed; nothing when it succeeded.
  static void InformOnFailure(QWidget* parent, const StoreResult& result);

  // The answer of the next box alone (NoButton: shown as usual).
  static void SetNextAnswer(QMessageBox::StandardButton answer);
  // The answers of the next boxes, in turn.
  static void SetNextAnswers(const QList<QMessageBox::StandardButton>& answers);
  static QString LastText();
  // The texts of every box since the last call.
  static QStringList TakeTexts();

 private:
  static QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& message,
                                          QMessageBox::StandardButtons buttons);
};

}  // namespace quorlane
