// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeView>
#include <deque>

#include "base/profile.h"
#include "base/settings.h"
#include "ui/views/report_item_model.h"

namespace quorlane {

// What the channel tree and the news list share: a view over a mirrored report, whose column
// widths, order and sort mark follow the core's, whose selection goes back into the core, and
// whose column layout is kept in the settings.
class CReportView : public QTreeView {
  Q_OBJECT

 public:
  CReportView(CReportModel& model, Profile& profile, StringSetting layoutSetting, QWidget* parent);

  CReportItemModel& Model() { return *model_; }
  CReportModel& Core() { return model_->Core(); }
  // The core's row of the current index, -1 for none.
  int CurrentFlatRow() const;
  void SaveLayout();

 signals:
  // The user made this row current (mouse or keyboard).
  void RowChosen(int flatRow);
  void MenuRequested(QPoint globalPosition);

 protected:
  // Reads the stored layout; false when it is unusable (the caller sets its own, and the columns
  // are sized by FirstStartColumns until the user drags or moves one).
  [[nodiscard]] bool RestoreLayout();
  void SetWidth(int column, int width);
  int Width(int column) const;
  bool Shown(int column) const;
  // The view's sizing rule, then the layout is saved.
  virtual void FitColumns() = 0;
  // Sizing while nothing stored or dragged says otherwise: every shown column whole, headers and
  // texts, within this width of the view's viewport.
  virtual void FirstStartColumns(int width) = 0;
  // The width the column's header text needs.
  int HeaderWidth(int column) const;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyColumns();
  void OnSelectionRequested(int flatRow);
  void OnSectionResized(int column, int oldSize, int newSize);
  void OnSectionMoved();

  CReportItemModel* model_;
  Profile& profile_;
  StringSetting layoutSetting_;
  bool syncing_ = false;    // the header or selection is being set from the core
  bool ownWidths_ = false;  // the widths are the view's own choice, not yet the user's
  std::deque<int> told_;    // the rows handed to the core's selection that it has not echoed yet
};

}  // namespace quorlane
