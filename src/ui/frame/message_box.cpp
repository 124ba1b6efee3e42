/*
 * Questions and notices both pass through Show, which returns a prepared answer if there is one
 * and otherwise runs a modal box until a button is chosen.
 */
#include "ui/frame/message_box.h"

namespace quorlane {

namespace {
// The test hook: one prepared answer and the text of the last box.
QMessageBox::StandardButton nextAnswer = QMessageBox::NoButton;
QString lastText;
}  // namespace

void CMessageBox::SetNextAnswer(QMessageBox::StandardButton answer) { nextAnswer = answer; }

QString CMessageBox::LastText() { return lastText; }

QMessageBox::StandardButton CMessageBox::Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons) {
  // Stored before the prepared answer is looked at, so LastText is right for shown and unshown
  // boxes alike.
  lastText = text;
  if (nextAnswer != QMessageBox::NoButton) {
    const QMessageBox::StandardButton answer = nextAnswer;
    // An answer serves one box; the next is shown unless a new answer is set.
    nextAnswer = QMessageBox::NoButton;
    return answer;
  }
  QMessageBox box(icon, QStringLiteral("提示信息"), text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool CMessageBox::AskYesNo(QWidget* parent, const QString& text) {
  // Any result other than Yes counts as a refusal.
  return Show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CMessageBox::Inform(QWidget* parent, const QString& text) {
  Show(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

}  // namespace quorlane
