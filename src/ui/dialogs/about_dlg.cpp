// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/about_dlg.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/version.h"

namespace quorlane {

namespace {

// Builds the whole about dialog in its constructor: fixed texts, a rule, a read-only notice and a
// close button, placed in a grid at the end. This helper makes both text boxes, which their parent
// owns, and the close button ends the dialog through accept().
QPlainTextEdit* ReadOnlyText(const QString& text, const char* name, QWidget* parent) {
  auto* edit = new QPlainTextEdit(text, parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("关于 Quorlane"));
  auto* icon = new QLabel(this);
  icon->setObjectName("icon");
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  // QUORLANE_VERSION must be a string literal, since it is joined to the text before it at compile
  // time.
  auto* title = new QLabel(QStringLiteral("Quorlane " QUORLANE_VERSION), this);
  title->setObjectName("title");
  QFont font(QStringLiteral("Comic Sans MS"));
  // Guides Qt to a sans-serif substitute where the named font is not installed.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(24);
  font.setBold(true);
  title->setFont(font);
  // The palette is a copy, so it must be set back on the label to take effect.
  QPalette blue = title->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  title->setPalette(blue);
  auto* subtitle = new QLabel(QStringLiteral("Beta Version"), this);
  // Filled but never shown, as in every release so far.
  QPlainTextEdit* description = ReadOnlyText(
      QStringLiteral(
          "Quorlane 可以将新闻内容抽取出来，供进一步使用；Quorlane 可提供导出新闻内容的接口，欢迎来信联系。"),
      "description", this);
  // An explicit hide() holds when the dialog is shown with its other children, and the grid then
  // gives the box no room.
  description->hide();
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  QPlainTextEdit* notice = ReadOnlyText(
      QStringLiteral("Quorlane 版权所有，保留一切权利。\n意见和建议欢迎来信联系。"), "notice", this);
  notice->setMaximumHeight(60);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName("close");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  // Spans rows 0 and 1, beside both title and subtitle.
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(title, 0, 1);
  grid->addWidget(close, 0, 2, Qt::AlignTop);
  grid->addWidget(subtitle, 1, 1);
  grid->addWidget(description, 2, 0, 1, 3);
  grid->addWidget(line, 3, 0, 1, 3);
  grid->addWidget(notice, 4, 0, 1, 3);
  // Puts the focus on the button rather than in the notice, so Space closes the dialog as Enter
  // does.
  close->setFocus();
}

}  // namespace quorlane
