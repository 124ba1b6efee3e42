// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/news_tree_view.h"

#include <QApplication>
#include <QHeaderView>

#include <numeric>
#include <vector>

#include "core/reports/views.h"

namespace quorlane {

namespace {
constexpr int kColumns = 5;
constexpr int kWidestTotal = 120;  // the total column grows only beyond this
constexpr int kNarrowest = 40;
}  // namespace

CNewsTreeView::CNewsTreeView(CReportModel& tree, Profile& profile, QWidget* parent)
    : CReportView(tree, profile, settings::TreeView(), parent) {
  setObjectName("channelTree");
  header()->setSectionsClickable(false);
  if (!RestoreLayout()) {
    std::vector<int> all(kColumns);
    std::iota(all.begin(), all.end(), 0);
    Core().SetShownColumns(all);
    Model().ApplyPending();
  }
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    emit ChannelClicked(Model().FlatRow(index));
  });
}

void CNewsTreeView::FitColumns() {
  int sum = 0;
  int last = -1;
  for (int c = tree_column::kName; c <= tree_column::kStatus; ++c) {
    if (!Shown(c)) continue;
    sum += Width(c);
    if (c >= tree_column::kTotal) last = c;
  }
  const int width = contentsRect().width();
  if (sum <= 0 || width <= 0 || last < 0) return;
  const int grown = Width(last) + (width - sum);
  if (last == tree_column::kTotal) {
    if (grown > kWidestTotal) SetWidth(last, grown);
  } else {
    SetWidth(last, std::max(grown, kNarrowest));
  }
}

void CNewsTreeView::FirstStartColumns(int width) {
  // The counts and the status as wide as their headers (the status, which the sizing rule keeps
  // at its narrowest width at least, no narrower), the names the rest.
  int rest = width;
  for (int c = tree_column::kTotal; c <= tree_column::kStatus; ++c) {
    SetWidth(c, c == tree_column::kStatus ? std::max(HeaderWidth(c), kNarrowest) : HeaderWidth(c));
    rest -= Width(c);
  }
  SetWidth(tree_column::kName, std::max(rest, HeaderWidth(tree_column::kName)));
}

}  // namespace quorlane
