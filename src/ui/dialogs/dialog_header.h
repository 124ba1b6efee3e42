// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <initializer_list>

namespace quorlane {

// The coloured caption of a dialog page: bold 16-pixel 宋体, light text on the shadow colour.
QLabel* NewDialogHeader(QWidget* parent);
// The sunken line between a dialog's tree and its page.
QFrame* NewSunkenSeparator(QWidget* parent);

// "确定(&O)", the default button, and "取消(&C)", which accept and reject the dialog.
QDialogButtonBox* NewOkCancelButtons(QDialog* dialog);

// Tab goes from each widget to the next, in this order.
void ChainTabOrder(std::initializer_list<QWidget*> widgets);

}  // namespace quorlane
