// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/report_item_model.h"

#include <malloc.h>

#include <QFont>
#include <QMetaObject>

#include "ui/common/gb_text.h"

namespace quorlane {

namespace {
// A pass applies what is pending for at most this long, taking it in chunks; the rest follows
// in the next pass, so a load of a hundred thousand rows never freezes the window.
constexpr qint64 kPassBudgetMs = 40;
constexpr size_t kEventsPerChunk = 4096;
// Counted from the start of one pass to the start of the next: a pass that uses its 40 ms leaves
// about 60 ms for input and painting.
constexpr qint64 kPassIntervalMs = 100;
}  // namespace

CReportItemModel::CReportItemModel(CReportModel& model, QObject* parent)
    : QAbstractItemModel(parent), model_(model), tree_(model.mode() == CReportModel::Mode::kTree) {
  passTimer_.setSingleShot(true);
  connect(&passTimer_, &QTimer::timeout, this, &CReportItemModel::ApplyWhenDue);
  // A list load may be under way.
  ReportWhole standing = model_.Listen(this);
  columns_ = std::move(standing.columns);
  shown_ = std::move(standing.shown);
  sortColumn_ = standing.sortColumn;
  sortAscending_ = standing.sortAscending;
  rows_ = std::move(standing.rows);
  RebuildTree();
}

CReportItemModel::~CReportItemModel() { model_.SetListener(nullptr); }

void CReportItemModel::SetImages(std::function<QIcon(int, bool)> images, int stateImageColumn) {
  images_ = std::move(images);
  stateImageColumn_ = stateImageColumn;
  icons_.clear();
}

// An image is fetched on the first request for its number and state; an empty icon is kept like
// any other and not asked for again. images_ must be set, which data checks before calling.
QIcon CReportItemModel::Image(int image, bool state) const {
  const auto [place, added] = icons_.try_emplace({image, state});
  if (added) place->second = images_(image, state);
  return place->second;
}

// May run on a worker thread, so it touches only the queue and posts a call to the user-interface
// thread; rows_ and the other mirrored state are left to the pass.
void CReportItemModel::OnReportEvent(ReportEvent&& event) {
  // A redraw or a new layout (the end of a list load) is shown at once, not at the next pass.
  const bool now = event.kind == ReportEvent::Kind::kRedraw || event.kind == ReportEvent::Kind::kLayout;
  const bool wake = pending_.Push(std::move(event));
  if (now) {
    QMetaObject::invokeMethod(this, &CReportItemModel::ApplyPending, Qt::QueuedConnection);
  } else if (wake) {
    QMetaObject::invokeMethod(this, &CReportItemModel::ApplyWhenDue, Qt::QueuedConnection);
  }
}

// With the last pass begun 30 ms ago the wait is 70 ms; before the first pass the clock is invalid
// and there is no wait. Starting the single-shot timer again only replaces its end time, so
// several calls within the interval lead to one timed pass.
void CReportItemModel::ApplyWhenDue() {
  const qint64 wait = sinceLastPass_.isValid() ? kPassIntervalMs - sinceLastPass_.elapsed() : 0;
  if (wait > 0) {
    passTimer_.start(static_cast<int>(wait));
    return;
  }
  ApplyPending();
}

// One pass on the user-interface thread. The clock started here measures both the budget of this
// pass and the interval to the next.
void CReportItemModel::ApplyPending() {
  sinceLastPass_.start();
  // CReportView ignores selection changes while this is set, so those caused by applying core
  // events are not sent back to the core as the user's choice.
  applying_ = true;
  bool more = true;
  while (more && sinceLastPass_.elapsed() < kPassBudgetMs) {
    std::vector<ReportEvent> events = pending_.Take(kEventsPerChunk);
    more = !pending_.Empty();
    for (ReportEvent& event : events) Apply(event);
  }
  // A held run of rows or an open reset must not outlast the pass, since views may read the model
  // as soon as the event loop runs. Changes come last because IndexOf needs the places rebuilt by
  // EndStructure.
  FlushInserts();
  EndStructure();
  FlushChanges();
  applying_ = false;
  if (!more && trimDue_) {
    // The rows let go and the events that brought the new ones are back with the allocator,
    // in pieces it would keep: the whole pages among them go back to the system.
    trimDue_ = false;
    malloc_trim(0);
  }
  if (more) QMetaObject::invokeMethod(this, &CReportItemModel::ApplyWhenDue, Qt::QueuedConnection);
}

// Opens one reset that serves the tree insertions up to EndStructure; further calls until then do
// nothing. The collected changes can go because views read everything again after a reset.
void CReportItemModel::BeginStructure() {
  if (restructuring_) return;
  changed_.clear();
  beginResetModel();
  restructuring_ = true;
}

void CReportItemModel::EndStructure() {
  if (!restructuring_) return;
  RebuildTree();
  restructuring_ = false;
  endResetModel();
}

void CReportItemModel::FlushChanges() {
  if (changed_.empty()) return;
  const int last = static_cast<int>(columns_.size()) - 1;
  for (int row : changed_) emit dataChanged(IndexOf(row, 0), IndexOf(row, last));
  changed_.clear();
}

// A run of three rows starting at 5 is announced as rows 5 to 7. Apply checked the start against
// rows_ when the run began, and rows_ has not changed size since.
void CReportItemModel::FlushInserts() {
  if (run_.empty()) return;
  FlushChanges();  // their rows are numbered as before the insertion
  const int first = runStart_;
  const int last = runStart_ + static_cast<int>(run_.size()) - 1;
  beginInsertRows({}, first, last);
  rows_.insert(rows_.begin() + first, std::make_move_iterator(run_.begin()),
               std::make_move_iterator(run_.end()));
  endInsertRows();
  run_.clear();
  runStart_ = -1;
}

// Row numbers come from the core, which already counts the run held in run_. With three rows held
// from 5 on, its row 9 is still rows_[6], so a row outside the run is reached only after the run
// has been put in.
void CReportItemModel::ChangeRow(int row, const std::function<void(ReportRow&)>& change) {
  const int runEnd = runStart_ + static_cast<int>(run_.size());
  if (!run_.empty() && row >= runStart_ && row < runEnd) {
    change(run_[row - runStart_]);  // not shown yet: no signal needed
    return;
  }
  FlushInserts();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  change(rows_[row]);
  // A row changes several times in a row (counts, bold): the views hear of it once a pass.
  if (!restructuring_) changed_.insert(row);
}

void CReportItemModel::Apply(ReportEvent& event) {
  using Kind = ReportEvent::Kind;
  switch (event.kind) {
    case Kind::kCleared:
      run_ = {};
      runStart_ = -1;
      trimDue_ = true;
      if (tree_) {
        // The reset stays open for the insertions that follow, so clearing and refilling a tree
        // within a pass reach the views as one change.
        BeginStructure();
        rows_ = {};
      } else {
        changed_.clear();
        beginResetModel();
        rows_ = {};
        endResetModel();
      }
      return;
    case Kind::kInserted: {
      if (tree_) {
        BeginStructure();
        if (event.row >= 0 && event.row <= static_cast<int>(rows_.size())) {
          rows_.insert(rows_.begin() + event.row, std::move(event.rowData));
        }
        return;
      }
      // With a run of three from 5, row 8 is added at its end and row 5 at its front; row 6, or
      // one elsewhere, puts the run in and starts a new one.
      const int runEnd = runStart_ + static_cast<int>(run_.size());
      if (!run_.empty() && event.row == runEnd) {
        run_.push_back(std::move(event.rowData));
      } else if (!run_.empty() && event.row == runStart_) {
        run_.insert(run_.begin(), std::move(event.rowData));
      } else {
        FlushInserts();
        if (event.row < 0 || event.row > static_cast<int>(rows_.size())) return;
        runStart_ = event.row;
        run_.push_back(std::move(event.rowData));
      }
      return;
    }
    case Kind::kCellChanged:
      ChangeRow(event.row, [&event](ReportRow& row) {
        if (event.column >= 0 && event.column < static_cast<int>(row.cells.size())) {
          row.cells.Set(event.column, event.text);
        }
      });
      return;
    case Kind::kRowChanged:
      ChangeRow(event.row, [&event](ReportRow& row) { row = std::move(event.rowData); });
      return;
    default:
      break;
  }
  // Everything else is shown at once, so what came before it must be in place.
  FlushInserts();
  // The cases below open resets of their own or emit rows that the view turns into indexes, so no
  // reset may be open here.
  EndStructure();
  FlushChanges();
  switch (event.kind) {
    case Kind::kReordered:
      changed_.clear();
      beginResetModel();
      rows_ = std::move(event.whole->rows);
      RebuildTree();
      endResetModel();
      // A reset clears the views' selection, so the row is asked for again once the new order is
      // in place.
      emit SelectionRequested(event.row);
      break;
    case Kind::kColumnsChanged: {
      ReportWhole& whole = *event.whole;
      const bool countChanged = whole.columns.size() != columns_.size();
      if (countChanged) beginResetModel();
      columns_ = std::move(whole.columns);
      shown_ = std::move(whole.shown);
      sortColumn_ = whole.sortColumn;
      sortAscending_ = whole.sortAscending;
      if (countChanged) {
        // As in the core, the standing rows get a cell in a column defined after them.
        for (ReportRow& row : rows_) row.cells.resize(columns_.size());
        endResetModel();
      } else {
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
      }
      emit ColumnsChanged();
      break;
    }
    case Kind::kSelected:
      emit SelectionRequested(event.row);
      break;
    case Kind::kEnsureVisible:
      emit EnsureVisibleRequested(event.row);
      break;
    case Kind::kExpanded:
      if (event.row >= 0 && event.row < static_cast<int>(rows_.size())) rows_[event.row].expanded = true;
      emit ExpandRequested(event.row);
      break;
    case Kind::kRedraw:
    case Kind::kLayout:
      emit LayoutRequested();
      break;
    default:
      break;
  }
}

// Derives the tree from the depths of the flat rows: the parent is the nearest row above with a
// smaller depth. Depths 0, 1, 2, 1, 0 give the parents -1, 0, 1, 0, -1 and the places 0, 0, 0, 1,
// 1; children_[0] is then {0, 4} and children_[1] is {1, 3}.
void CReportItemModel::RebuildTree() {
  if (!tree_) return;
  const int count = static_cast<int>(rows_.size());
  parentOf_.assign(count, -1);
  placeOf_.assign(count, 0);
  children_.assign(count + 1, {});
  std::vector<int> ancestors;  // the open rows above, outermost first
  for (int r = 0; r < count; ++r) {
    while (!ancestors.empty() && rows_[ancestors.back()].depth >= rows_[r].depth) ancestors.pop_back();
    const int parent = ancestors.empty() ? -1 : ancestors.back();
    parentOf_[r] = parent;
    std::vector<int>& siblings = children_[parent + 1];
    placeOf_[r] = static_cast<int>(siblings.size());
    siblings.push_back(r);
    ancestors.push_back(r);
  }
}

// In tree mode an index carries its flat row as internal id, so FlatRow and parent need no search;
// the row in the index is only the place among siblings.
QModelIndex CReportItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= static_cast<int>(columns_.size()) || row < 0) return {};
  if (!tree_) {
    if (parent.isValid() || row >= static_cast<int>(rows_.size())) return {};
    return createIndex(row, column, quintptr(0));
  }
  const int parentRow = parent.isValid() ? FlatRow(parent) : -1;
  if (parentRow + 1 >= static_cast<int>(children_.size())) return {};
  const std::vector<int>& siblings = children_[parentRow + 1];
  if (row >= static_cast<int>(siblings.size())) return {};
  return createIndex(row, column, quintptr(siblings[row]));
}

QModelIndex CReportItemModel::parent(const QModelIndex& child) const {
  if (!tree_ || !child.isValid()) return {};
  const int row = FlatRow(child);
  if (row < 0 || row >= static_cast<int>(parentOf_.size())) return {};
  const int parentRow = parentOf_[row];
  if (parentRow < 0) return {};
  // Qt expects a parent index in column 0, whichever column the child is in.
  return createIndex(placeOf_[parentRow], 0, quintptr(parentRow));
}

int CReportItemModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!tree_) return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  const int parentRow = parent.isValid() ? FlatRow(parent) : -1;
  if (parentRow + 1 >= static_cast<int>(children_.size())) return 0;
  return static_cast<int>(children_[parentRow + 1].size());
}

int CReportItemModel::columnCount(const QModelIndex&) const { return static_cast<int>(columns_.size()); }

int CReportItemModel::FlatRow(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  return tree_ ? static_cast<int>(index.internalId()) : index.row();
}

QModelIndex CReportItemModel::IndexOf(int flatRow, int column) const {
  if (flatRow < 0 || flatRow >= static_cast<int>(rows_.size())) return {};
  if (!tree_) return createIndex(flatRow, column, quintptr(0));
  // While a tree reset is open, rows_ may already be longer than the places last built from it.
  if (flatRow >= static_cast<int>(placeOf_.size())) return {};
  return createIndex(placeOf_[flatRow], column, quintptr(flatRow));
}

QVariant CReportItemModel::data(const QModelIndex& index, int role) const {
  const int flat = FlatRow(index);
  if (flat < 0 || flat >= static_cast<int>(rows_.size())) return {};
  const ReportRow& row = rows_[flat];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      if (column < static_cast<int>(row.cells.size())) return ShownFromGb(row.cells[column]);
      return {};
    case Qt::DecorationRole:
      if (!images_) return {};
      if (column == 0) return Image(row.image, false);
      if (column == stateImageColumn_ && row.stateImage > 0) return Image(row.stateImage, true);
      return {};
    case Qt::FontRole:
      if (row.bold) {
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::ToolTipRole:
      return toolTips_ ? QVariant(toolTips_(row)) : QVariant();
    default:
      return {};
  }
}

// Returns a copy, so the text outlives later passes that change or drop the row.
std::string CReportItemModel::Cell(int flatRow, int column) const {
  if (flatRow < 0 || flatRow >= static_cast<int>(rows_.size())) return {};
  const CellTexts& cells = rows_[flatRow].cells;
  return column >= 0 && column < static_cast<int>(cells.size()) ? std::string(cells[column]) : std::string();
}

QVariant CReportItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
  return FromGb(columns_[section].caption);
}

}  // namespace quorlane
