// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/pane_status_bar.h"

#include <QResizeEvent>

namespace quorlane {

// Sets out three widgets in a row and passes pane texts on to them. All four texts are kept for
// PaneText, but only panes 0 and 3 change what is drawn.
CPaneStatusBar::CPaneStatusBar(QWidget* parent)
    : QStatusBar(parent),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      lastPane_(new QWidget(this)) {
  setObjectName("statusBar");
  setSizeGripEnabled(false);
  status_->setObjectName("statusPane");
  progress_->setObjectName("progressBar");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setFormat("%p%");
  progress_->setTextVisible(true);
  addWidget(status_);
  addWidget(progress_);
  addWidget(lastPane_);
}

void CPaneStatusBar::SetPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= kPanes) return;
  texts_[pane] = text;
  if (pane == kProgressPane) {
    // Text that is no number gives 0, and 150 is held to 100.
    progress_->setValue(std::clamp(text.trimmed().toInt(), 0, 100));
  } else if (pane == 0) {
    status_->setText(text.trimmed());
  }
}

void CPaneStatusBar::SetBusy(bool busy) {
  // A range of 0 to 0 is Qt's sign for a busy bar without a percentage.
  progress_->setRange(0, busy ? 0 : 100);
  if (!busy) progress_->setValue(0);
}

void CPaneStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  const int width = event->size().width();
  // A width of 800 gives 600, 100 and 50, leaving 50 for the gaps.
  status_->setFixedWidth(width * 6 / 8);
  progress_->setFixedWidth(width / 8);
  lastPane_->setFixedWidth(width / 16);
}

}  // namespace quorlane
