// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/pane_splitter.h"

#include <QShowEvent>
#include <cstdio>

#include "base/settings.h"

namespace quorlane {

namespace {
// Divides a space between two panes, lets one of them be hidden, and stores both sizes in the
// settings under the splitter's level, nested splitters included. size0_ and size1_ keep the last
// sizes seen with no pane hidden, and hidden_ is -1 or the hidden pane, so the sizes survive
// hiding. The panes must be added before LoadLayout, which sizes and hides them.
constexpr int kMinimumPane = 10;
}

CPaneSplitterWnd::CPaneSplitterWnd(bool columns, int level, QWidget* parent)
    : QSplitter(columns ? Qt::Horizontal : Qt::Vertical, parent), columns_(columns), level_(level) {
  setObjectName(QString("splitter%1").arg(level));
  setChildrenCollapsible(false);
}

CPaneSplitterWnd* CPaneSplitterWnd::AddNested(int pane, bool columns) {
  auto* nested = new CPaneSplitterWnd(columns, level_ + 1, nullptr);
  insertWidget(pane, nested);
  return nested;
}

std::vector<CPaneSplitterWnd*> CPaneSplitterWnd::Nested() const {
  std::vector<CPaneSplitterWnd*> nested;
  for (int i = 0; i < count(); ++i) {
    if (auto* child = qobject_cast<CPaneSplitterWnd*>(widget(i))) nested.push_back(child);
  }
  return nested;
}

void CPaneSplitterWnd::RefreshSizes() {
  if (hidden_ >= 0 || count() < 2) return;  // a hidden pane keeps the sizes from before
  const QList<int> now = sizes();
  if (now[0] > 0) size0_ = now[0];
  if (now[1] > 0) size1_ = now[1];
}

// While a pane is hidden the sizes are left alone. Width 800, handle 5 and size0_ 150 give 150 and
// 645.
void CPaneSplitterWnd::ApplySizes() {
  if (count() < 2 || hidden_ >= 0) return;
  const int total = (columns_ ? width() : height()) - handleWidth();
  // The first pane keeps its size; the second takes the rest as the window grows.
  setSizes({size0_, std::max(total - size0_, kMinimumPane)});
}

void CPaneSplitterWnd::HidePane(int pane) {
  if (hidden_ >= 0 || pane < 0 || pane >= count()) return;
  // Must come before Conceal: once hidden_ is set, RefreshSizes records nothing.
  RefreshSizes();
  Conceal(pane);
}

void CPaneSplitterWnd::Conceal(int pane) {
  hidden_ = pane;
  widget(pane)->hide();
}

void CPaneSplitterWnd::ShowPane(int pane) {
  if (hidden_ != pane) return;
  // Reset first, or ApplySizes would return at once.
  hidden_ = -1;
  widget(pane)->show();
  ApplySizes();
  // The splitter lays the shown pane out once more when the show is processed.
  QMetaObject::invokeMethod(this, &CPaneSplitterWnd::ApplySizes, Qt::QueuedConnection);
}

void CPaneSplitterWnd::TogglePane(int pane) {
  if (hidden_ < 0) {
    HidePane(pane);
  } else if (hidden_ == pane) {
    ShowPane(pane);
  }
}

void CPaneSplitterWnd::LoadLayout(const Profile& profile) {
  int hiddenColumn = -1;
  int hiddenRow = -1;
  int size0 = 150;
  int size1 = 150;
  const std::string stored = ReadSetting(profile, settings::SplitterPanes(level_));
  // Values missing from the text keep the defaults above. For rows, "-1 200 1 120" hides pane 1
  // and gives sizes 200 and 120.
  std::sscanf(stored.c_str(), "%d %d %d %d", &hiddenColumn, &size0, &hiddenRow, &size1);
  size0_ = std::max(size0, kMinimumPane);
  size1_ = std::max(size1, kMinimumPane);
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);
  const int hidden = columns_ ? hiddenColumn : hiddenRow;
  // A pane hidden earlier is brought back, as ApplySizes does nothing while one is hidden.
  if (hidden_ >= 0) ShowPane(hidden_);
  ApplySizes();
  // The stored sizes stand for the hidden pane; the live ones are not laid out yet.
  if (hidden == 0 || hidden == 1) Conceal(hidden);
  for (CPaneSplitterWnd* nested : Nested()) nested->LoadLayout(profile);
}

void CPaneSplitterWnd::SaveLayout(Profile& profile) {
  for (CPaneSplitterWnd* nested : Nested()) nested->RefreshSizes();
  RefreshSizes();
  char value[64];
  std::snprintf(value, sizeof value, "%d %d %d %d", columns_ ? hidden_ : -1, size0_, columns_ ? -1 : hidden_,
                size1_);
  WriteSetting(profile, settings::SplitterPanes(level_), value);
  for (CPaneSplitterWnd* nested : Nested()) nested->SaveLayout(profile);
}

void CPaneSplitterWnd::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // Earlier calls may have run before the splitter had its real size; later shows keep what the
  // user dragged.
  ApplySizes();
}

}  // namespace quorlane
