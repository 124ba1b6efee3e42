// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

namespace quorlane {

// Qt's own texts in the interface's language, Simplified Chinese: the buttons of message boxes,
// the file dialogs, the edit boxes' menus, and Qt WebEngine's menus and locale. Installed while
// this object lives; the application object must exist first.
class CQtTranslations {
 public:
  CQtTranslations();
  CQtTranslations(const CQtTranslations&) = delete;
  CQtTranslations& operator=(const CQtTranslations&) = delete;

 private:
  QTranslator base_;
  QTranslator engine_;
};

}  // namespace quorlane
