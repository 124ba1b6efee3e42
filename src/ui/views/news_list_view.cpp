#include "ui/views/news_list_view.h"

#include <QHeaderView>

#include "core/reports/views.h"

namespace quorlane {

namespace {
constexpr int kScrollBarRoom = 18;
}  // namespace

CNewsListView::CNewsListView(ReportModel& list, Profile& profile, QWidget* parent)
    : CReportView(list, profile, settings::ListView(), parent) {
  setObjectName("newsList");
  setRootIsDecorated(false);
  setItemsExpandable(false);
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

void CNewsListView::FitColumns() {
  int sum = 0;
  for (int c = list_column::kTitle; c <= list_column::kPublished; ++c) {
    if (Shown(c)) sum += Width(c);
  }
  const int room = contentsRect().width() - Width(list_column::kRead) - kScrollBarRoom;
  if (room <= 0 || sum <= 0) return;
  int widths[list_column::kPublished + 1] = {};
  for (int c = list_column::kTitle; c <= list_column::kPublished; ++c) widths[c] = Width(c);
  for (int c = list_column::kTitle; c <= list_column::kPublished; ++c) {
    if (Shown(c)) SetWidth(c, room * widths[c] / sum);
  }
}

}  // namespace quorlane
