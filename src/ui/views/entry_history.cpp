// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/entry_history.h"

#include <QLineEdit>

namespace quorlane {

// Keeps a combo box's list as a history of entered texts, new ones at the top; TakeEnteredText
// reads the box and hands the text to RememberEntry.
std::optional<QString> TakeEnteredText(QComboBox& box) {
  QLineEdit* edit = box.lineEdit();
  if (edit == nullptr || (edit->cursorPosition() == 0 && !edit->hasSelectedText())) return std::nullopt;
  const QString text = edit->text();
  RememberEntry(box, text);
  return text;
}

void RememberEntry(QComboBox& box, const QString& text) {
  for (int i = 0; i < box.count(); ++i) {
    // With "Newsroom" in the list, "news" adds nothing.
    if (box.itemText(i).startsWith(text, Qt::CaseInsensitive)) return;
  }
  // A full list drops its last entry to make room.
  if (box.count() >= box.maxCount()) box.removeItem(box.count() - 1);
  box.insertItem(0, text);
  box.setCurrentIndex(0);
}

}  // namespace quorlane
