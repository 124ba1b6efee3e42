// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/news_list_view.h"

#include <QHeaderView>
#include <QStyle>
#include <algorithm>

#include "core/reports/views.h"

namespace quorlane {

namespace {
constexpr int kScrollBarRoom = 18;
}  // namespace

CNewsListView::CNewsListView(CReportModel& list, Profile& profile, QWidget* parent)
    : CReportView(list, profile, settings::ListView(), parent) {
  setObjectName("newsList");
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Read marks and stars take several rows at once (Shift and Ctrl with a click or an arrow).
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  header()->setSectionsClickable(true);
  if (!RestoreLayout()) {
    const int w = width();
    const int room = w > kScrollBarRoom ? w - kScrollBarRoom : w;
    Core().SetShownColumns(
        {list_column::kRead, list_column::kTitle, list_column::kPath, list_column::kPublished});
    SetWidth(list_column::kTitle, room / 2);
    SetWidth(list_column::kPath, room / 4);
    SetWidth(list_column::kPublished, room / 4);
    SetWidth(list_column::kAddress, 0);
  }
  SortNewestFirst(Core());
  Model().ApplyPending();
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { Core().SortBy(column); });
}

std::vector<std::string> CNewsListView::SelectedAddresses() const {
  std::vector<int> rows;
  const CReportItemModel& mirror = *static_cast<const CReportItemModel*>(model());
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(mirror.FlatRow(index));
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> addresses;
  addresses.reserve(rows.size());
  for (int row : rows) addresses.push_back(mirror.Cell(row, list_column::kAddress));
  return addresses;
}

void CNewsListView::FitColumns() {
  int sum = 0;
  for (int c = list_column::kTitle; c <= list_column::kPublished; ++c) {
    if (Shown(c)) sum += Width(c);
  }
  const int room = contentsRect().width() - Width(list_column::kRead) - kScrollBarRoom;
  // Also keeps the division below from dividing by zero.
  if (room <= 0 || sum <= 0) return;
  int widths[list_column::kPublished + 1] = {};
  // The old widths are copied first, so that each share is worked out from the same state as sum.
  // With room 600, widths 200, 100 and 100 become 300, 150 and 150.
  for (int c = list_column::kTitle; c <= list_column::kPublished; ++c) widths[c] = Width(c);
  for (int c = list_column::kTitle; c <= list_column::kPublished; ++c) {
    if (Shown(c)) SetWidth(c, room * widths[c] / sum);
  }
}

void CNewsListView::FirstStartColumns(int width) {
  // The read mark and the date whole, headers and texts (an unread row's date in bold); of the
  // rest, a third for the source, two for the title, each at least as wide as its header.
  QFont bold = font();
  bold.setBold(true);
  const int textMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int date = QFontMetrics(bold).horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + textMargins;
  SetWidth(list_column::kRead, HeaderWidth(list_column::kRead));
  SetWidth(list_column::kPublished, std::max(HeaderWidth(list_column::kPublished), date));
  const int rest = width - Width(list_column::kRead) - Width(list_column::kPublished) - kScrollBarRoom;
  SetWidth(list_column::kPath, std::max(HeaderWidth(list_column::kPath), rest / 3));
  SetWidth(list_column::kTitle, std::max(HeaderWidth(list_column::kTitle), rest - Width(list_column::kPath)));
}

}  // namespace quorlane
