// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/message_box.h"

#include <utility>

#include "ui/common/chinese_texts.h"

namespace quorlane {

namespace {
// The test hook: the prepared answers and the texts of the boxes.
QList<QMessageBox::StandardButton> nextAnswers;
// Overwritten by each Show(), and left alone when TakeTexts() empties the list below.
QString lastText;
QStringList texts;
}  // namespace

void CMessageBox::SetNextAnswer(QMessageBox::StandardButton answer) {
  // Answers still queued are dropped first, so NoButton leaves the queue empty and the next box
  // really appears.
  nextAnswers.clear();
  if (answer != QMessageBox::NoButton) nextAnswers << answer;
}

void CMessageBox::SetNextAnswers(const QList<QMessageBox::StandardButton>& answers) { nextAnswers = answers; }

QString CMessageBox::LastText() { return lastText; }

// The exchange leaves an empty list behind, so each text is handed out once.
QStringList CMessageBox::TakeTexts() { return std::exchange(texts, {}); }

QMessageBox::StandardButton CMessageBox::Show(QWidget* parent, QMessageBox::Icon icon, const QString& message,
                                              QMessageBox::StandardButtons buttons) {
  const QString text = ChineseText(message);
  lastText = text;
  texts << text;
  // The text is recorded before this point, so boxes answered in advance and boxes shown leave the
  // same trace.
  if (!nextAnswers.isEmpty()) return nextAnswers.takeFirst();
  QMessageBox box(icon, QStringLiteral("提示信息"), text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CMessageBox::InformOnFailure(QWidget* parent, const StoreResult& result) {
  if (!result.Ok()) Inform(parent, QString::fromStdString(result.error));
}

bool CMessageBox::AskYesNo(QWidget* parent, const QString& text) {
  // Anything but Yes gives false; closing the box with Escape declines too, as Qt maps that to the
  // No button.
  return Show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CMessageBox::Inform(QWidget* parent, const QString& text) {
  Show(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

}  // namespace quorlane
