// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/report_view.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <algorithm>

namespace quorlane {

// Shows a mirrored report as a tree view and keeps its header and selection in step with the core
// in both directions. Core changes arrive as signals of the item model and are applied with
// syncing_ set, so the handlers for user actions skip them. Selections and column changes by the
// user go to the core, and column changes are also saved at once. told_ holds rows sent to the
// core until their echoes return. ownWidths_ picks the sizing rule on each resize.
CReportView::CReportView(CReportModel& model, Profile& profile, StringSetting layoutSetting, QWidget* parent)
    : QTreeView(parent),
      model_(new CReportItemModel(model, this)),
      profile_(profile),
      layoutSetting_(std::move(layoutSetting)) {
  setModel(model_);
  // No row is current until the user moves, so that the first Down goes to the top row even
  // when a load has put rows in before the view had the focus.
  setCurrentIndex({});
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* head = header();
  head->setStretchLastSection(false);
  head->setSectionsMovable(true);
  head->setMinimumSectionSize(0);
  head->setSectionResizeMode(QHeaderView::Interactive);

  connect(model_, &CReportItemModel::ColumnsChanged, this, &CReportView::ApplyColumns);
  connect(model_, &CReportItemModel::SelectionRequested, this, &CReportView::OnSelectionRequested);
  connect(model_, &CReportItemModel::EnsureVisibleRequested, this,
          [this](int row) { scrollTo(model_->IndexOf(row)); });
  connect(model_, &CReportItemModel::ExpandRequested, this, [this](int row) {
    if (row < 0) {
      expandAll();
    } else {
      expand(model_->IndexOf(row));
    }
  });
  connect(model_, &CReportItemModel::LayoutRequested, this, [this] { viewport()->update(); });
  // The selection, not the current index: focus alone moves the current index to the top.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Nothing the view sets itself, and nothing a pass over core events brings about, counts as a
    // choice of the user.
    if (syncing_ || model_->Applying()) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Of several selected rows, the core's is the current one.
    const QModelIndex current = currentIndex();
    const bool currentSelected =
        current.isValid() && selectionModel()->isRowSelected(current.row(), current.parent());
    const int row = rows.isEmpty() ? -1 : model_->FlatRow(currentSelected ? current : rows.front());
    // Only a real change is noted: an entry never echoed would stay in told_ and swallow a later
    // request for the same row.
    if (Core().FirstSelected() != row) told_.push_back(row);  // the core will echo it
    Core().SelectOnly(row);
    if (row >= 0) emit RowChosen(row);
  });
  connect(head, &QHeaderView::sectionResized, this, &CReportView::OnSectionResized);
  connect(head, &QHeaderView::sectionMoved, this, &CReportView::OnSectionMoved);
  connect(this, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    if (indexAt(at).isValid()) emit MenuRequested(viewport()->mapToGlobal(at));
  });
  // The model took its columns before the connections above existed, so the first layout has to be
  // applied by hand.
  ApplyColumns();
}

int CReportView::CurrentFlatRow() const { return model_->FlatRow(currentIndex()); }

bool CReportView::RestoreLayout() {
  const bool restored = Core().ApplyLayoutString(ReadSetting(profile_, layoutSetting_));
  // Brings the columns just set in the core into the mirror and, through ColumnsChanged, into the
  // header before the caller goes on.
  model_->ApplyPending();
  ownWidths_ = !restored;
  return restored;
}

int CReportView::HeaderWidth(int column) const { return header()->sectionSizeHint(column); }

void CReportView::SaveLayout() { WriteSetting(profile_, layoutSetting_, Core().LayoutString()); }

int CReportView::Width(int column) const { return header()->sectionSize(column); }

bool CReportView::Shown(int column) const {
  const std::vector<int>& shown = model_->Shown();
  return std::find(shown.begin(), shown.end(), column) != shown.end();
}

// syncing_ keeps OnSectionResized from taking this for a drag, which would end the view's own
// sizing and save the layout.
void CReportView::SetWidth(int column, int width) {
  Core().SetColumnWidth(column, width);
  syncing_ = true;
  header()->resizeSection(column, width);
  syncing_ = false;
}

void CReportView::ApplyColumns() {
  syncing_ = true;
  QHeaderView* head = header();
  const std::vector<ReportColumn>& columns = model_->Columns();
  const std::vector<int>& shown = model_->Shown();
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    head->setSectionHidden(c, !Shown(c));
    if (head->sectionSize(c) != columns[c].width) head->resizeSection(c, columns[c].width);
  }
  // Places are settled from the left, so a move never disturbs an earlier one. With shown {2, 0}
  // and the header at 0, 1, 2, moving 2 to the front gives 2, 0, 1, and 0 is already in place.
  for (int place = 0; place < static_cast<int>(shown.size()); ++place) {
    const int from = head->visualIndex(shown[place]);
    if (from != place) head->moveSection(from, place);
  }
  const int sort = model_->SortColumn();
  head->setSortIndicatorShown(sort >= 0 && Core().mode() == CReportModel::Mode::kList);
  if (sort >= 0)
    head->setSortIndicator(sort, model_->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  syncing_ = false;
}

void CReportView::OnSelectionRequested(int flatRow) {
  // The core echoing a row the view told it leaves the other selected rows selected.
  if (!told_.empty() && told_.front() == flatRow) {
    told_.pop_front();
    return;
  }
  // The core chose another row than the one expected next, so the echoes still awaited no longer
  // count.
  told_.clear();
  syncing_ = true;
  const QModelIndex index = model_->IndexOf(flatRow);
  if (index.isValid()) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selectionModel()->clear();
  }
  syncing_ = false;
}

void CReportView::OnSectionResized(int column, int, int newSize) {
  if (syncing_) return;
  ownWidths_ = false;
  Core().SetColumnWidth(column, newSize);
  SaveLayout();
}

void CReportView::OnSectionMoved() {
  if (syncing_) return;
  ownWidths_ = false;
  // A header order of 2, 0, 1 with column 1 hidden is handed to the core as {2, 0}.
  std::vector<int> shown;
  QHeaderView* head = header();
  for (int place = 0; place < head->count(); ++place) {
    const int column = head->logicalIndex(place);
    if (!head->isSectionHidden(column)) shown.push_back(column);
  }
  Core().SetShownColumns(shown);
  SaveLayout();
}

void CReportView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  // Without rows the size hint is not positive and the font height stands in. A viewport of 610
  // pixels with rows of 20 gives a page of 30 whole rows.
  const int rowHeight = std::max(1, sizeHintForRow(0) > 0 ? sizeHintForRow(0) : fontMetrics().height());
  Core().SetVerticalPageSize(std::max(1, viewport()->height() / rowHeight));
  if (ownWidths_) {
    FirstStartColumns(viewport()->width());
  } else {
    FitColumns();
  }
  SaveLayout();
}

}  // namespace quorlane
