// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/report_model.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace quorlane {

namespace {

// Reads the next decimal number of a layout string, skipping anything else before it.
bool NextNumber(std::string_view& text, int& value) {
  // A minus sign stops the skipping as well, so negative numbers are read as such and the caller
  // can refuse them.
  size_t i = 0;
  while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && text[i] != '-') ++i;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  // No digits, a lone minus or a number too large for int ends here, with the text not advanced.
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

}  // namespace

// Events are sent under mutex_, so once this returns the former listener gets no more of them.
void CReportModel::SetListener(ReportListener* listener) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
}

// The listener is set and the state copied under one hold of the lock, so each change is either in
// the copy or sent as an event afterwards, not both and not neither.
ReportWhole CReportModel::Listen(ReportListener* listener) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
  return {columns_, shown_, sortColumn_, sortAscending_, rows_};
}

// Called with mutex_ held, as are the other Emit methods, so the listener gets the events in the
// order of the changes and runs inside the lock.
void CReportModel::Emit(ReportEvent&& event) {
  if (listener_ != nullptr) listener_->OnReportEvent(std::move(event));
}

void CReportModel::EmitSimple(ReportEvent::Kind kind, int row) {
  if (listener_ == nullptr) return;
  ReportEvent event;
  event.kind = kind;
  event.row = row;
  Emit(std::move(event));
}

void CReportModel::EmitRowChanged(int row) {
  if (listener_ == nullptr) return;
  ReportEvent event;
  event.kind = ReportEvent::Kind::kRowChanged;
  event.row = row;
  // Copies the row as it is now; its cells share their block with the model's row, so the texts
  // are not copied.
  event.rowData = rows_[row];
  Emit(std::move(event));
}

void CReportModel::EmitColumns() {
  if (listener_ == nullptr) return;
  ReportEvent event;
  event.kind = ReportEvent::Kind::kColumnsChanged;
  // Carries the columns, the shown ones and the sort order, but leaves the rows empty.
  event.whole = std::make_unique<ReportWhole>(ReportWhole{columns_, shown_, sortColumn_, sortAscending_, {}});
  Emit(std::move(event));
}

int CReportModel::DefineColumn(std::string caption, int width) {
  std::lock_guard lock(mutex_);
  columns_.push_back({std::move(caption), width});
  const int column = static_cast<int>(columns_.size()) - 1;
  shown_.push_back(column);
  for (ReportRow& row : rows_) row.cells.resize(columns_.size());
  // A row inserted before any column exists still has a cell 0, and the sort column may have been
  // set before it was defined. The order count skips undefined columns, so it must be taken afresh
  // once one is added.
  RecountOrder();
  EmitColumns();
  return column;
}

int CReportModel::ColumnCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(columns_.size());
}

ReportColumn CReportModel::Column(int column) const {
  std::lock_guard lock(mutex_);
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  return columns_[column];
}

void CReportModel::SetColumnWidth(int column, int width) {
  std::lock_guard lock(mutex_);
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[column].width = width;
  EmitColumns();
}

std::vector<int> CReportModel::ShownColumns() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void CReportModel::SetShownColumns(std::vector<int> shown) {
  std::lock_guard lock(mutex_);
  // Only column numbers out of range are dropped; the order given is kept, and so are repeats.
  std::erase_if(shown, [this](int c) { return c < 0 || c >= static_cast<int>(columns_.size()); });
  shown_ = std::move(shown);
  EmitColumns();
}

std::string CReportModel::LayoutString() const {
  std::lock_guard lock(mutex_);
  // Three columns of widths 120, 80 and 40 with the first and last shown give "(3,2) 120 80 40 0
  // 2".
  std::string layout = "(" + std::to_string(columns_.size()) + "," + std::to_string(shown_.size()) + ")";
  for (const ReportColumn& column : columns_) layout += " " + std::to_string(column.width);
  for (int column : shown_) layout += " " + std::to_string(column);
  return layout;
}

// Reads what LayoutString writes: "(3,2) 120 80 40 0 2" sets three widths and shows columns 0 and
// 2. Everything is read into local vectors first, so a string that fails part of the way changes
// nothing and sends no event.
bool CReportModel::ApplyLayoutString(std::string_view layout) {
  int defined = 0;
  int shownCount = 0;
  if (layout.empty() || layout.front() != '(' || !NextNumber(layout, defined) ||
      !NextNumber(layout, shownCount)) {
    return false;
  }
  std::lock_guard lock(mutex_);
  // A layout saved with another number of columns is refused, as is one that shows no column. The
  // check also bounds the sizes of the two vectors below.
  if (defined != static_cast<int>(columns_.size()) || shownCount <= 0 || shownCount > defined) return false;
  std::vector<int> widths(defined);
  std::vector<int> shown(shownCount);
  for (int& width : widths) {
    if (!NextNumber(layout, width)) return false;
  }
  for (int& column : shown) {
    if (!NextNumber(layout, column) || column < 0 || column >= defined) return false;
  }
  for (int i = 0; i < defined; ++i) columns_[i].width = widths[i];
  shown_ = std::move(shown);
  EmitColumns();
  return true;
}

// All insertions end here, with mutex_ held and index between 0 and the row count.
int CReportModel::InsertAt(int index, ReportRow row) {
  // The cell count is matched to the columns before the order is counted, since OutOfOrder reads
  // the sort cell without a check. At least one cell stays, so a text set before any column exists
  // is not lost.
  row.cells.resize(std::max<size_t>(columns_.size(), 1));
  // Insertion splits the pair of neighbours at index - 1 and makes two new pairs. Putting "z"
  // between "a" and "c" in ascending order takes away 0 and adds 1, for "z" before "c". The old
  // pair must be counted before the rows move.
  outOfOrder_ -= CountOutOfOrder(index - 1, index - 1);
  rows_.insert(rows_.begin() + index, std::move(row));
  ++moves_;
  outOfOrder_ += CountOutOfOrder(index - 1, index);
  // The selection stays on the same row, now one further down; no selection event is sent for it.
  // With nothing selected, -1 is below every valid index.
  if (selected_ >= index) ++selected_;
  if (listener_ != nullptr) {
    ReportEvent event;
    event.kind = ReportEvent::Kind::kInserted;
    event.row = index;
    event.rowData = rows_[index];
    Emit(std::move(event));
  }
  return index;
}

int CReportModel::InsertRow(int index, std::string_view text, int image, bool bold, int previewDepth) {
  std::lock_guard lock(mutex_);
  if (index < 0 || index > static_cast<int>(rows_.size())) return -1;
  ReportRow row;
  row.cells.Set(0, text);
  row.image = image;
  row.bold = bold;
  row.previewDepth = previewDepth;
  return InsertAt(index, std::move(row));
}

int CReportModel::InsertRow(int index, ReportRow row) {
  std::lock_guard lock(mutex_);
  if (index < 0 || index > static_cast<int>(rows_.size())) return -1;
  row.depth = 0;
  row.expanded = false;
  return InsertAt(index, std::move(row));
}

int CReportModel::InsertSorted(ReportRow row, std::span<const std::string_view> keys) {
  std::lock_guard lock(mutex_);
  return InsertSortedHeld(std::move(row), keys);
}

// Inserts the batch under one hold of the lock. The stop function is asked after each row, so a
// batch that is not empty puts in at least one; the result tells how many rows were taken, and
// those have been moved from.
size_t CReportModel::InsertSorted(std::span<SortedRow> rows, const std::function<bool()>& stop) {
  std::lock_guard lock(mutex_);
  size_t done = 0;
  for (SortedRow& row : rows) {
    InsertSortedHeld(std::move(row.row), row.keys);
    ++done;
    if (stop && stop()) break;
  }
  return done;
}

// keys[c] is the key for column c. With no key for the sort column the row goes to the end. The
// key only picks the place; the order count reads the cell, so the two should agree.
int CReportModel::InsertSortedHeld(ReportRow row, std::span<const std::string_view> keys) {
  const int count = static_cast<int>(rows_.size());
  const bool keyed = sortColumn_ >= 0 && sortColumn_ < static_cast<int>(keys.size());
  const int index = keyed ? PositionOf(sortColumn_, sortAscending_, keys[sortColumn_]) : count;
  // The number of rows before this one, wherever it lands: the third row inserted gets 2 even if
  // it is placed first.
  row.itemData = count;
  row.depth = 0;
  row.expanded = false;
  return InsertAt(index, std::move(row));
}

// The tree is a flat list in which a row's descendants follow it directly with greater depths. For
// depths 0, 1, 2, 0, a last child of row 0 skips rows 1 and 2 and goes in at 3 with depth 1; a
// first child goes in at 1.
int CReportModel::InsertChild(int parent, bool first, std::string_view text, int image, bool bold,
                              int previewDepth) {
  std::lock_guard lock(mutex_);
  if (parent != -1 && !Valid(parent)) return -1;
  ReportRow row;
  row.cells.Set(0, text);
  row.image = image;
  row.bold = bold;
  row.previewDepth = previewDepth;
  int index = 0;
  if (parent == -1) {
    index = first ? 0 : static_cast<int>(rows_.size());
  } else {
    row.depth = rows_[parent].depth + 1;
    index = parent + 1;
    if (!first) {
      while (index < static_cast<int>(rows_.size()) && rows_[index].depth > rows_[parent].depth) ++index;
    }
  }
  return InsertAt(index, std::move(row));
}

void CReportModel::DeleteAllRows() {
  std::lock_guard lock(mutex_);
  // Assigning a new vector gives the memory back, which clear() would not do.
  rows_ = {};  // a long list's room is not kept for a short one
  ++moves_;
  selected_ = -1;
  outOfOrder_ = 0;
  EmitSimple(ReportEvent::Kind::kCleared, -1);
}

int CReportModel::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

int CReportModel::Parent(int row) const {
  std::lock_guard lock(mutex_);
  if (!Valid(row) || rows_[row].depth == 0) return -1;
  // The parent is the nearest row above with a smaller depth; siblings and their descendants in
  // between are at least as deep.
  for (int i = row - 1; i >= 0; --i) {
    if (rows_[i].depth < rows_[row].depth) return i;
  }
  return -1;
}

ReportRow CReportModel::Row(int row) const {
  std::lock_guard lock(mutex_);
  return Valid(row) ? rows_[row] : ReportRow{};
}

std::string CReportModel::Text(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (!Valid(row) || column < 0 || column >= static_cast<int>(rows_[row].cells.size())) return {};
  return std::string(rows_[row].cells[column]);
}

// The caller holds mutex_ and gives a valid row. The view points into the row's cells, so it must
// not be kept past the lock.
std::string_view CReportModel::Cell(int row, int column) const {
  const CellTexts& cells = rows_[row].cells;
  return column >= 0 && column < static_cast<int>(cells.size()) ? cells[column] : std::string_view();
}

int CReportModel::FindRow(int column, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (Cell(row, column) == text) return row;
  }
  return -1;
}

// The place holds only until the next change of the list; InsertSorted finds the place and inserts
// under one hold of the lock.
int CReportModel::InsertPosition(int column, bool ascending, std::string_view key) const {
  std::lock_guard lock(mutex_);
  return PositionOf(column, ascending, key);
}

// Equal cells come after the key in ascending order and before it in descending order, by either
// way of searching. The binary search needs a list in order by this very column and direction;
// otherwise the rows are scanned.
int CReportModel::PositionOf(int column, bool ascending, std::string_view key) const {
  const int count = static_cast<int>(rows_.size());
  if (column == sortColumn_ && ascending == sortAscending_ && outOfOrder_ == 0) {
    // Rows smaller than the key form a suffix (descending) or a prefix (ascending). A load
    // comes in the list's order, so the last row is tried first.
    if (count > 0 && (Cell(count - 1, column) < key) == ascending) return count;
    // Ascending over "a", "c", "c", "e" with key "c": the middles 2 and 1 are not smaller, so high
    // falls to 1; row 0 is smaller, so low becomes 1, the place before both equal cells.
    int low = 0;
    int high = count;
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if ((Cell(middle, column) < key) == ascending) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  }
  // In a list that is not in order, a descending key goes before the first smaller cell, and an
  // ascending one after the last smaller cell.
  if (!ascending) {
    for (int row = 0; row < count; ++row) {
      if (Cell(row, column) < key) return row;
    }
    return count;
  }
  for (int row = count - 1; row >= 0; --row) {
    if (Cell(row, column) < key) return row + 1;
  }
  return 0;
}

void CReportModel::SetText(int row, int column, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!Valid(row) || column < 0 || column >= static_cast<int>(rows_[row].cells.size())) return;
  CellTexts& cells = rows_[row].cells;
  if (cells[column] == text) return;
  const bool sortKey = column == sortColumn_;
  // Only the pairs with the row above and the row below can change. They are taken out of the
  // count with the old text and put back with the new one, so the whole list need not be compared
  // again.
  if (sortKey) outOfOrder_ -= CountOutOfOrder(row - 1, row);
  cells.Set(column, text);
  if (sortKey) outOfOrder_ += CountOutOfOrder(row - 1, row);
  if (listener_ != nullptr) {
    ReportEvent event;
    event.kind = ReportEvent::Kind::kCellChanged;
    event.row = row;
    event.column = column;
    event.text = std::string(cells[column]);
    Emit(std::move(event));
  }
}

// The callback runs with mutex_ held and may alter any part of the row. The order count is
// therefore corrected around it whatever the column, and the row is sent whole, even if nothing
// changed.
void CReportModel::ChangeRow(int row, const std::function<void(ReportRow&)>& change) {
  std::lock_guard lock(mutex_);
  if (!Valid(row)) return;
  outOfOrder_ -= CountOutOfOrder(row - 1, row);
  change(rows_[row]);
  rows_[row].cells.resize(std::max<size_t>(columns_.size(), 1));
  outOfOrder_ += CountOutOfOrder(row - 1, row);
  EmitRowChanged(row);
}

// Returns how many rows were visited, not how many changed; a range running past the end is cut
// short. With 10 rows, first 8 and count 5 visit rows 8 and 9 and give 2.
int CReportModel::ChangeRows(int first, int count, const std::function<bool(ReportRow&)>& change) {
  std::lock_guard lock(mutex_);
  if (first < 0 || first >= static_cast<int>(rows_.size())) return 0;
  const int last = std::min(first + count, static_cast<int>(rows_.size()));
  for (int row = first; row < last; ++row) {
    outOfOrder_ -= CountOutOfOrder(row - 1, row);
    // A false result only holds back the event; the cell count and the order count are still
    // brought up to date.
    const bool changed = change(rows_[row]);
    rows_[row].cells.resize(std::max<size_t>(columns_.size(), 1));
    outOfOrder_ += CountOutOfOrder(row - 1, row);
    if (changed) EmitRowChanged(row);
  }
  return last - first;
}

// The number goes up with each insertion, clearing and SortBy, so a caller that noted it can tell
// whether a row index it kept may now mean another row.
uint64_t CReportModel::Moves() const {
  std::lock_guard lock(mutex_);
  return moves_;
}

template <typename Member, typename Value>
void CReportModel::SetMember(int row, Member member, Value value) {
  std::lock_guard lock(mutex_);
  if (!Valid(row) || rows_[row].*member == value) return;
  rows_[row].*member = value;
  EmitRowChanged(row);
}

int64_t CReportModel::ItemData(int row) const {
  std::lock_guard lock(mutex_);
  return Valid(row) ? rows_[row].itemData : 0;
}
void CReportModel::SetItemData(int row, int64_t data) { SetMember(row, &ReportRow::itemData, data); }

int CReportModel::Image(int row) const {
  std::lock_guard lock(mutex_);
  return Valid(row) ? rows_[row].image : 0;
}
void CReportModel::SetImage(int row, int image) { SetMember(row, &ReportRow::image, image); }

int CReportModel::StateImage(int row) const {
  std::lock_guard lock(mutex_);
  return Valid(row) ? rows_[row].stateImage : 0;
}
void CReportModel::SetStateImage(int row, int image) { SetMember(row, &ReportRow::stateImage, image); }

bool CReportModel::Bold(int row) const {
  std::lock_guard lock(mutex_);
  return Valid(row) && rows_[row].bold;
}
void CReportModel::SetBold(int row, bool bold) { SetMember(row, &ReportRow::bold, bold); }

int CReportModel::PreviewDepth(int row) const {
  std::lock_guard lock(mutex_);
  return Valid(row) ? rows_[row].previewDepth : 0;
}
void CReportModel::SetPreviewDepth(int row, int depth) { SetMember(row, &ReportRow::previewDepth, depth); }

void CReportModel::Expand(int row) { SetMember(row, &ReportRow::expanded, true); }

void CReportModel::ExpandAll() {
  std::lock_guard lock(mutex_);
  for (ReportRow& row : rows_) row.expanded = true;
  // One event stands for all rows, where Expand would send a whole row for each.
  EmitSimple(ReportEvent::Kind::kExpanded, -1);
}

int CReportModel::FirstSelected() const {
  std::lock_guard lock(mutex_);
  return selected_;
}

void CReportModel::SelectOnly(int row) {
  std::lock_guard lock(mutex_);
  // A bad row clears the selection.
  const int selected = Valid(row) ? row : -1;
  if (selected == selected_) return;
  selected_ = selected;
  EmitSimple(ReportEvent::Kind::kSelected, selected_);
}

void CReportModel::EnsureVisible(int row) {
  std::lock_guard lock(mutex_);
  if (Valid(row)) EmitSimple(ReportEvent::Kind::kEnsureVisible, row);
}

int CReportModel::VerticalPageSize() const {
  std::lock_guard lock(mutex_);
  return pageSize_;
}

void CReportModel::SetVerticalPageSize(int rows) {
  std::lock_guard lock(mutex_);
  pageSize_ = rows;
}

int CReportModel::SortColumn() const {
  std::lock_guard lock(mutex_);
  return sortColumn_;
}

bool CReportModel::SortAscending() const {
  std::lock_guard lock(mutex_);
  return sortAscending_;
}

// Only records the order and counts how far the rows are from it; no row moves. SortBy is the one
// that reorders.
void CReportModel::SetSort(int column, bool ascending) {
  std::lock_guard lock(mutex_);
  sortColumn_ = column;
  sortAscending_ = ascending;
  RecountOrder();
  EmitColumns();
}

bool CReportModel::IsSortedBySortColumn() const {
  std::lock_guard lock(mutex_);
  return sortColumn_ >= 0 && sortColumn_ < static_cast<int>(columns_.size()) && outOfOrder_ == 0;
}

// Equal neighbours are in order both ways. Texts are compared byte by byte, so "10" comes before
// "9". The row must have one below it, and the sort column must exist.
bool CReportModel::OutOfOrder(int row) const {
  const std::string_view a = rows_[row].cells[sortColumn_];
  const std::string_view b = rows_[row + 1].cells[sortColumn_];
  return sortAscending_ ? b < a : a < b;
}

// Counts the pairs (row, row + 1) for rows first to last, passing over those outside the list, so
// callers may give -1 or the last row. Without a valid sort column nothing is out of order.
int CReportModel::CountOutOfOrder(int first, int last) const {
  if (sortColumn_ < 0 || sortColumn_ >= static_cast<int>(columns_.size())) return 0;
  int count = 0;
  for (int row = std::max(first, 0); row <= last && row + 1 < static_cast<int>(rows_.size()); ++row) {
    count += OutOfOrder(row) ? 1 : 0;
  }
  return count;
}

void CReportModel::RecountOrder() { outOfOrder_ = CountOutOfOrder(0, static_cast<int>(rows_.size()) - 2); }

void CReportModel::SortBy(int column) {
  std::lock_guard lock(mutex_);
  if (mode_ != Mode::kList || column < 0 || column >= static_cast<int>(columns_.size())) return;
  // The same column again turns the direction round; another column starts ascending.
  sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
  sortColumn_ = column;
  const bool ascending = sortAscending_;
  // Keep the selected row selected wherever it moves.
  const ReportRow* selected = Valid(selected_) ? &rows_[selected_] : nullptr;
  std::vector<int> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Row numbers are sorted rather than rows. Being stable, the sort leaves rows with equal cells
  // in their former order, in descending order too.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const std::string_view x = rows_[a].cells[column];
    const std::string_view y = rows_[b].cells[column];
    return ascending ? x < y : y < x;
  });
  std::vector<ReportRow> sorted;
  sorted.reserve(rows_.size());
  int newSelected = -1;
  for (int i : order) {
    // Compares addresses, which works because rows_ keeps its storage until the sorted rows
    // replace it; moving a row out does not change its address.
    if (&rows_[i] == selected) newSelected = static_cast<int>(sorted.size());
    sorted.push_back(std::move(rows_[i]));
  }
  rows_ = std::move(sorted);
  ++moves_;
  selected_ = newSelected;
  outOfOrder_ = 0;
  // The new sort column and direction go out before the reordered rows, whose event also carries
  // the selected row's new index.
  EmitColumns();
  if (listener_ != nullptr) {
    ReportEvent event;
    event.kind = ReportEvent::Kind::kReordered;
    event.row = selected_;
    event.whole = std::make_unique<ReportWhole>();
    event.whole->rows = rows_;
    Emit(std::move(event));
  }
}

void CReportModel::Redraw() {
  std::lock_guard lock(mutex_);
  EmitSimple(ReportEvent::Kind::kRedraw, -1);
}

void CReportModel::RequestLayout() {
  std::lock_guard lock(mutex_);
  EmitSimple(ReportEvent::Kind::kLayout, -1);
}

}  // namespace quorlane
