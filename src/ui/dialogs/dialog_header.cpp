// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/dialog_header.h"

#include <QPushButton>

namespace quorlane {

// Builds the small pieces that dialogs share: a caption, a separator line, an OK and Cancel pair,
// and a tab chain. Each builder gives its new widget to the parent passed in, so Qt deletes it
// with that parent and the caller only has to place it in a layout.
QLabel* NewDialogHeader(QWidget* parent) {
  auto* header = new QLabel(parent);
  header->setObjectName("header");
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(16);
  font.setBold(true);
  header->setFont(font);
  header->setAutoFillBackground(true);
  // Both colours are taken from the label's own palette, so the caption follows the colours in
  // use.
  QPalette colours = header->palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Dark));
  colours.setColor(QPalette::WindowText, colours.color(QPalette::HighlightedText));
  header->setPalette(colours);
  header->setMinimumHeight(24);
  return header;
}

QFrame* NewSunkenSeparator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QDialogButtonBox* NewOkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("ok");
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

void ChainTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* widget : widgets) {
    // For {a, b, c} the calls are (a, b) and (b, c); a single widget makes none.
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

}  // namespace quorlane
