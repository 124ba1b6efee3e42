// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <array>

namespace quorlane {

// The status bar's four panes: 0 the status text, 1 the connection text (kept, not drawn),
// 2 the progress bar showing "%d%", 3 the progress number (kept, not drawn).
class CPaneStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  static constexpr int kPanes = 4;
  static constexpr int kProgressPane = 3;

  explicit CPaneStatusBar(QWidget* parent);

  // Pane 3 moves the progress bar to the number the text starts with (empty: 0).
  void SetPaneText(int pane, const QString& text);
  QString PaneText(int pane) const { return pane >= 0 && pane < kPanes ? texts_[pane] : QString(); }
  QProgressBar* Progress() { return progress_; }
  // The progress bar as a busy bar (no end known), or back to its percentage.
  void SetBusy(bool busy);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<QString, kPanes> texts_;
  QLabel* status_;
  QProgressBar* progress_;
  QWidget* lastPane_;
};

}  // namespace quorlane
