// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "base/diagnostics.h"

namespace quorlane {

namespace {

// Loads one of Qt's catalogues; without it those texts stay English, which the terminal is told.
void Install(QTranslator& translator, const char* catalogue) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator.load(QString::fromLatin1(catalogue), folder)) {
    Diagnose(DefaultDiagnostics(), "quorlane: Qt's Chinese texts %s are not in %s\n", catalogue,
             folder.toLocal8Bit().constData());
    return;
  }
  QCoreApplication::installTranslator(&translator);
}

}  // namespace

CQtTranslations::CQtTranslations() {
  // The web engine takes its locale, and with it its own menus and the pages' preferred
  // language, from the default locale when it starts.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  Install(base_, "qtbase_zh_CN");
  Install(engine_, "qtwebengine_zh_CN");
}

}  // namespace quorlane
