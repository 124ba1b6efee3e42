#pragma once

#include <QMessageBox>
#include <QString>

namespace quorlane {

// Every message box of the program, titled "提示信息". Tests answer the next box in advance;
// it is then not shown, and its text is kept for them to read.
class CMessageBox {
 public:
  // A Yes/No question; true for Yes.
  static bool AskYesNo(QWidget* parent, const QString& text);
  static void Inform(QWidget* parent, const QString& text);

  static void SetNextAnswer(QMessageBox::StandardButton answer);
  static QString LastText();

 private:
  static QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons);
};

}  // namespace quorlane
