// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/reports/cell_texts.h"

namespace quorlane {

// One row of a report: cells are GB2312 byte strings and read back unchanged.
struct ReportRow {
  CellTexts cells;
  int64_t itemData = 0;
  int image = 0;
  int stateImage = 0;
  bool bold = false;
  int previewDepth = 0;
  int depth = 0;  // tree mode: 0 for a top-level row
  bool expanded = false;
};

// A row for CReportModel::InsertSorted with its sort keys: keys[column] is its key in a column.
struct SortedRow {
  ReportRow row;
  std::span<const std::string_view> keys;
};

struct ReportColumn {
  std::string caption;
  int width = 0;
};

// A whole report: its columns, which are shown, its sort column (-1 for none) and direction,
// and its rows.
struct ReportWhole {
  std::vector<ReportColumn> columns;
  std::vector<int> shown;
  int sortColumn = -1;
  bool sortAscending = false;
  std::vector<ReportRow> rows;
};

// One change of a report, in the order the changes were made, for a front end to mirror.
struct ReportEvent {
  enum class Kind {
    kCleared,         // every row deleted
    kInserted,        // row: the new row's index; rowData: its contents
    kCellChanged,     // row, column, text
    kRowChanged,      // row; rowData: contents after a change of image, state, bold, preview or data
    kExpanded,        // row (-1: every row)
    kSelected,        // row (-1: none)
    kReordered,       // whole->rows: the whole new order, after a sort
    kColumnsChanged,  // whole: the columns, shown, sort column and direction (no rows)
    kEnsureVisible,   // row
    kRedraw,          // redraw at once
    kLayout,          // lay the view out again
  };
  Kind kind = Kind::kRedraw;
  int row = -1;
  int column = -1;
  std::string text;
  ReportRow rowData;
  // Only for the two events above, which are rare: the many others stay small.
  std::unique_ptr<ReportWhole> whole;
};

class ReportListener {
 public:
  virtual ~ReportListener() = default;
  // Called with the model's own mutex held: record the event and return; never wait for
  // another thread here, and never call back into the model.
  virtual void OnReportEvent(ReportEvent&& event) = 0;
};

// The rows of the channel tree or the news list, written by several threads. Each operation
// is atomic on its own; a sequence that must stay together runs under the view lock, and a
// function that runs one takes the held view lock (const HeldLock<ViewLock>&).
// Tree rows are kept in display order (each row followed by its descendants), so a row's
// index is its place from the top with every row expanded.
class CReportModel {
 public:
  enum class Mode { kList, kTree };

  explicit CReportModel(Mode mode) : mode_(mode) {}
  CReportModel(const CReportModel&) = delete;
  CReportModel& operator=(const CReportModel&) = delete;

  Mode mode() const { return mode_; }
  void SetListener(ReportListener* listener);
  // The report as it stands, taken with the listener set under one hold of the model, so that
  // the listener hears of every change after it and of none before.
  ReportWhole Listen(ReportListener* listener);

  // Columns and their layout.
  int DefineColumn(std::string caption, int width);
  int ColumnCount() const;
  ReportColumn Column(int column) const;
  void SetColumnWidth(int column, int width);
  std::vector<int> ShownColumns() const;
  void SetShownColumns(std::vector<int> shown);
  // "(" defined "," shown ")", then " width" per defined column, then " column" per shown one.
  std::string LayoutString() const;
  // False, leaving the layout as it was, when the defined count differs or nothing is shown.
  bool ApplyLayoutString(std::string_view layout);

  // Rows. Insertions return the new row's index, or -1 for a bad index or parent.
  int InsertRow(int index, std::string_view text, int image, bool bold, int previewDepth);
  // A row with its cells and data at once: one change where the calls above and the setters
  // below would make several. Cells beyond the defined columns are dropped.
  int InsertRow(int index, ReportRow row);
  // Such a row at the place InsertPosition gives for the sort column and direction, where
  // keys[column] is the row's key; last when the list is sorted by no column or one beyond the
  // keys. Its item data becomes the number of rows before it came. Under one hold of the model.
  int InsertSorted(ReportRow row, std::span<const std::string_view> keys);
  // Such rows in their order, each as above, under one hold of the model, until stop (when
  // given) returns true after a row. Returns how many went in.
  size_t InsertSorted(std::span<SortedRow> rows, const std::function<bool()>& stop = {});
  int InsertChild(int parent, bool first, std::string_view text, int image, bool bold, int previewDepth);
  void DeleteAllRows();
  int RowCount() const;
  int Parent(int row) const;  // -1 for a top-level row or a bad index
  ReportRow Row(int row) const;

  std::string Text(int row, int column) const;  // empty for a bad row or column
  // The first row whose text in column is text; -1 when there is none.
  int FindRow(int column, std::string_view text) const;
  // Where a row whose text in column is key goes: descending, in place of the first row whose
  // text is smaller; ascending, directly below the last such row. Found by bisection while the
  // rows stand in the order of that column and direction (the same row), else by a scan; the
  // cells are compared where they are, under one hold of the model.
  int InsertPosition(int column, bool ascending, std::string_view key) const;
  void SetText(int row, int column, std::string_view text);
  // Several changes of one row's cells, image, state or bold as one change (one event). The
  // change must not touch the row's depth or expansion.
  void ChangeRow(int row, const std::function<void(ReportRow&)>& change);
  // Offers up to count rows from first on to change, under one hold of the model; change returns
  // whether it changed the row (one event for each that it did), under the same rule as above.
  // Returns how many rows it offered: 0 past the last row.
  int ChangeRows(int first, int count, const std::function<bool(ReportRow&)>& change);
  // Advanced whenever rows move: an insertion, a sort, a clear. A walk over the rows in steps
  // that finds it changed between two steps starts again.
  uint64_t Moves() const;
  int64_t ItemData(int row) const;
  void SetItemData(int row, int64_t data);
  int Image(int row) const;
  void SetImage(int row, int image);
  int StateImage(int row) const;
  void SetStateImage(int row, int image);
  bool Bold(int row) const;
  void SetBold(int row, bool bold);
  int PreviewDepth(int row) const;
  void SetPreviewDepth(int row, int depth);

  void Expand(int row);
  void ExpandAll();

  // Selection and scrolling.
  int FirstSelected() const;
  void SelectOnly(int row);  // -1 clears the selection
  void EnsureVisible(int row);
  int VerticalPageSize() const;
  void SetVerticalPageSize(int rows);  // told by the front end that shows the report

  // Sorting (list mode): the sort column (-1 for none) and its direction.
  int SortColumn() const;
  bool SortAscending() const;
  void SetSort(int column, bool ascending);  // records the sort without reordering
  // True when every row stands in the order of the sort column and direction, so that a
  // place for a new row can be found by bisection. Kept up to date with every change.
  bool IsSortedBySortColumn() const;
  // A header click: ascending for a new column, the other direction for the same one.
  void SortBy(int column);

  void Redraw();
  void RequestLayout();

 private:
  bool Valid(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
  std::string_view Cell(int row, int column) const;  // empty for a missing cell
  int InsertAt(int index, ReportRow row);
  int InsertSortedHeld(ReportRow row, std::span<const std::string_view> keys);
  int PositionOf(int column, bool ascending, std::string_view key) const;
  void Emit(ReportEvent&& event);
  void EmitSimple(ReportEvent::Kind kind, int row);
  void EmitRowChanged(int row);
  void EmitColumns();
  template <typename Member, typename Value>
  void SetMember(int row, Member member, Value value);
  // Adjacent pairs (row, row + 1) that break the sort order; tracked pair by pair.
  bool OutOfOrder(int row) const;
  int CountOutOfOrder(int first, int last) const;  // pairs starting in [first, last]
  void RecountOrder();

  const Mode mode_;
  mutable std::mutex mutex_;
  ReportListener* listener_ = nullptr;
  std::vector<ReportColumn> columns_;
  std::vector<int> shown_;
  std::vector<ReportRow> rows_;
  int selected_ = -1;
  int pageSize_ = 0;
  int sortColumn_ = -1;
  bool sortAscending_ = false;
  int64_t outOfOrder_ = 0;
  uint64_t moves_ = 0;
};

}  // namespace quorlane
