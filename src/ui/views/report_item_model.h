// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/reports/report_event_queue.h"
#include "core/reports/report_model.h"

namespace quorlane {

// A Qt item model that mirrors one of the core's report models. The core reports every change
// from whatever thread makes it; the events are queued here without waiting and applied on the
// user-interface thread in their order, runs of inserted rows as one insertion. The views read
// only this mirror, so drawing never takes the core's locks.
class CReportItemModel : public QAbstractItemModel, private ReportListener {
  Q_OBJECT

 public:
  // Takes the model's present columns and rows, then listens; made before any worker writes.
  explicit CReportItemModel(CReportModel& model, QObject* parent = nullptr);
  ~CReportItemModel() override;

  CReportModel& Core() { return model_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The core's row number of an index (its place from the top), and back; -1 / invalid.
  int FlatRow(const QModelIndex& index) const;
  QModelIndex IndexOf(int flatRow, int column = 0) const;
  int MirroredRows() const { return static_cast<int>(rows_.size()); }
  // A cell of the mirrored row, as the core holds it (GB2312); empty for a bad row or column.
  std::string Cell(int flatRow, int column) const;

  const std::vector<ReportColumn>& Columns() const { return columns_; }
  const std::vector<int>& Shown() const { return shown_; }
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAscending_; }

  // Icons by image number: the row image in column 0, the state image in the status column.
  void SetImages(std::function<QIcon(int image, bool state)> images, int stateImageColumn);
  void SetToolTips(std::function<QString(const ReportRow& row)> toolTips) { toolTips_ = std::move(toolTips); }

  // Applies every event recorded so far, now (also run by the event loop).
  void ApplyPending();
  bool Applying() const { return applying_; }

 signals:
  void ColumnsChanged();
  void SelectionRequested(int flatRow);  // -1: none
  void EnsureVisibleRequested(int flatRow);
  void ExpandRequested(int flatRow);  // -1: every row
  void LayoutRequested();

 private:
  void OnReportEvent(ReportEvent&& event) override;
  // Applies what is pending, or, within a short time of the last pass, once that time is up:
  // every pass lays the view out and paints it, so a flood of events (a list load) is shown a
  // few times a second rather than at every turn of the event loop.
  void ApplyWhenDue();
  void Apply(ReportEvent& event);
  void ChangeRow(int row, const std::function<void(ReportRow&)>& change);
  void FlushChanges();
  void FlushInserts();
  void BeginStructure();
  void EndStructure();
  void RebuildTree();

  CReportModel& model_;
  const bool tree_;

  CReportEventQueue pending_;
  QElapsedTimer sinceLastPass_;
  QTimer passTimer_;

  std::vector<ReportRow> rows_;
  std::vector<ReportColumn> columns_;
  std::vector<int> shown_;
  int sortColumn_ = -1;
  bool sortAscending_ = false;

  // Rows inserted in the core but not yet told to the views: a run starting at runStart_.
  int runStart_ = -1;
  std::vector<ReportRow> run_;
  std::set<int> changed_;       // rows changed in this pass, not yet told to the views
  bool restructuring_ = false;  // tree mode: a reset is open
  bool applying_ = false;
  bool trimDue_ = false;  // rows were let go: free memory goes back once nothing is pending

  // Tree mode: parent (-1 for top level) and the place among its siblings of every row, and
  // the children of every row (slot 0: the top level, slot r + 1: row r).
  std::vector<int> parentOf_;
  std::vector<int> placeOf_;
  std::vector<std::vector<int>> children_;

  // The icon of every image number asked for so far: drawing a row must not read its picture.
  QIcon Image(int image, bool state) const;

  std::function<QIcon(int, bool)> images_;
  mutable std::map<std::pair<int, bool>, QIcon> icons_;
  int stateImageColumn_ = -1;
  std::function<QString(const ReportRow&)> toolTips_;
};

}  // namespace quorlane
