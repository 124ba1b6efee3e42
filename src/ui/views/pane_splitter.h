// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSplitter>

#include "base/profile.h"

namespace quorlane {

// A splitter of two panes (two columns, or two rows) that can hide and show pane 0 or 1 and
// keeps its hidden pane and pane sizes in the settings as "SplitterWnd"/"Panes_<level>".
class CPaneSplitterWnd : public QSplitter {
  Q_OBJECT

 public:
  // Columns: one row of two columns; otherwise two rows. Level 0 is the outer splitter.
  CPaneSplitterWnd(bool columns, int level, QWidget* parent);

  int Level() const { return level_; }
  // A nested splitter in a pane, made with this level plus one.
  CPaneSplitterWnd* AddNested(int pane, bool columns);

  void HidePane(int pane);
  void ShowPane(int pane);
  void TogglePane(int pane);
  bool IsPaneHidden(int pane) const { return hidden_ == pane; }
  int PaneSize(int pane) const { return pane == 0 ? size0_ : size1_; }

  // This splitter, then its nested ones, pane 0 first.
  void LoadLayout(const Profile& profile);
  void SaveLayout(Profile& profile);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefreshSizes();
  void Conceal(int pane);
  void ApplySizes();
  std::vector<CPaneSplitterWnd*> Nested() const;

  const bool columns_;
  const int level_;
  int hidden_ = -1;
  int size0_ = 100;
  int size1_ = 100;
  bool shownOnce_ = false;
};

}  // namespace quorlane
