// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/news_tree_view.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <numeric>
#include <vector>

#include "core/reports/views.h"

namespace quorlane {

namespace {
// Turns clicks into ChannelClicked and drags of a channel into ChannelDropped; the view itself
// moves nothing in the tree. A press remembers the channel row, a long enough move starts a drag
// with the payload from ChannelDragData, and the drag handlers read it back through DraggedRow.
// DropDirectory judges both move and drop, so the frame paintEvent draws for dropTarget_ follows
// the same rule as the drop.
constexpr int kColumns = 5;
constexpr int kWidestTotal = 120;  // the total column grows only beyond this
constexpr int kNarrowest = 40;
// A dragged channel: this process's id, its tree row and its address, one to a line.
const QString kChannelFormat = QStringLiteral("application/x-quorlane-channel");
}  // namespace

CNewsTreeView::CNewsTreeView(CReportModel& tree, Profile& profile, QWidget* parent)
    : CReportView(tree, profile, settings::TreeView(), parent) {
  setObjectName("channelTree");
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  header()->setSectionsClickable(false);
  if (!RestoreLayout()) {
    std::vector<int> all(kColumns);
    std::iota(all.begin(), all.end(), 0);
    Core().SetShownColumns(all);
    Model().ApplyPending();
  }
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // Such clicks change the selection and ask for nothing. Plain clicks on directory rows are
    // reported too.
    if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    emit ChannelClicked(Model().FlatRow(index));
  });
}

bool CNewsTreeView::IsChannelRow(int flatRow) {
  return flatRow >= 0 && !Core().Text(flatRow, tree_column::kAddress).empty();
}

// A row with an address is a channel and takes its parent's number: under a directory whose item
// data is 7 both rows give 7.
int CNewsTreeView::DirectoryAt(int flatRow) {
  if (flatRow < 0) return 0;
  CReportModel& tree = Core();
  const int directoryRow = IsChannelRow(flatRow) ? tree.Parent(flatRow) : flatRow;
  return directoryRow < 0 ? 0 : static_cast<int>(tree.ItemData(directoryRow));
}

QMimeData* CNewsTreeView::ChannelDragData(int flatRow) {
  auto* carried = new QMimeData;
  const QByteArray payload = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QByteArray::number(flatRow) + '\n' +
                             QByteArray::fromStdString(Core().Text(flatRow, tree_column::kAddress));
  carried->setData(kChannelFormat, payload);
  return carried;
}

int CNewsTreeView::DraggedRow(const QMimeData* carried) {
  if (carried == nullptr || !carried->hasFormat(kChannelFormat)) return -1;
  const QList<QByteArray> parts = carried->data(kChannelFormat).split('\n');
  // Another running copy of the program uses the same format, but its row numbers mean its own
  // tree.
  if (parts.size() != 3 || parts[0].toLongLong() != QCoreApplication::applicationPid()) return -1;
  bool number = false;
  const int row = parts[1].toInt(&number);
  // The tree may have been rebuilt since the drag began.
  if (!number || !IsChannelRow(row) || Core().Text(row, tree_column::kAddress) != parts[2].toStdString()) {
    return -1;
  }
  return row;
}

// DirectoryAt settles a point on a directory, on a channel or below the rows. As 0 is a real
// answer, a refused drop needs the empty optional: a channel of directory 7 dropped on another
// channel of 7 gives none.
std::optional<int> CNewsTreeView::DropDirectory(const QDropEvent* event) {
  const int dragged = DraggedRow(event->mimeData());
  if (dragged < 0) return std::nullopt;
  const int directory = DirectoryAt(Model().FlatRow(indexAt(event->position().toPoint())));
  if (directory == DirectoryAt(dragged)) return std::nullopt;
  return directory;
}

void CNewsTreeView::mousePressEvent(QMouseEvent* event) {
  pressedRow_ = -1;
  if (event->button() == Qt::LeftButton) {
    pressedAt_ = event->position().toPoint();
    const int row = Model().FlatRow(indexAt(pressedAt_));
    if (IsChannelRow(row)) pressedRow_ = row;
  }
  CReportView::mousePressEvent(event);
}

void CNewsTreeView::mouseMoveEvent(QMouseEvent* event) {
  if (pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
    CReportView::mouseMoveEvent(event);
    return;
  }
  // Cleared before exec, which does not return until the drag is over, so the same press cannot
  // start a second drag.
  const int row = std::exchange(pressedRow_, -1);
  auto* drag = new QDrag(this);
  drag->setMimeData(ChannelDragData(row));
  drag->setPixmap(Model().data(Model().IndexOf(row), Qt::DecorationRole).value<QIcon>().pixmap(16, 16));
  drag->exec(Qt::MoveAction);
  // The drag took the button's release.
  setState(NoState);
}

void CNewsTreeView::ShowDropTarget(int flatRow) {
  if (dropTarget_ == flatRow) return;
  dropTarget_ = flatRow;
  viewport()->update();
}

void CNewsTreeView::dragEnterEvent(QDragEnterEvent* event) {
  // Only the payload is checked, not the place: a widget that ignores the enter gets no move
  // events, and a drag starts over its own channel, where DropDirectory refuses.
  if (DraggedRow(event->mimeData()) < 0) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void CNewsTreeView::dragMoveEvent(QDragMoveEvent* event) {
  if (!DropDirectory(event)) {
    ShowDropTarget(kNoDrop);
    event->ignore();
    return;
  }
  // The directory row that takes it: the row itself, or the directory of a channel row.
  int row = Model().FlatRow(indexAt(event->position().toPoint()));
  if (IsChannelRow(row)) row = Core().Parent(row);
  // -1, from below the rows or a top-level channel, frames the whole tree; kNoDrop is -2 to stay
  // apart from it.
  ShowDropTarget(row);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CNewsTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
  ShowDropTarget(kNoDrop);
  event->accept();
}

// Judged afresh, since the tree may have changed after the last move. The row is worked out while
// the event's data still exists and goes into the queued call by value.
void CNewsTreeView::dropEvent(QDropEvent* event) {
  ShowDropTarget(kNoDrop);
  const std::optional<int> directory = DropDirectory(event);
  if (!directory) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  // After the drag has ended: the move may ask or tell the user something.
  QMetaObject::invokeMethod(
      this, [this, row = DraggedRow(event->mimeData()), to = *directory] { emit ChannelDropped(row, to); },
      Qt::QueuedConnection);
}

void CNewsTreeView::paintEvent(QPaintEvent* event) {
  CReportView::paintEvent(event);
  if (dropTarget_ == kNoDrop) return;
  // A frame round the directory row that takes the drop, or round the whole tree for the top level.
  QRect target = viewport()->rect();
  if (dropTarget_ >= 0) {
    const QRect row = visualRect(Model().IndexOf(dropTarget_));
    target = QRect(0, row.top(), viewport()->width(), row.height());
  }
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // The pen is 2 wide and centred on the line, so drawing 1 inside keeps the frame from being cut
  // off.
  painter.drawRect(target.adjusted(1, 1, -1, -1));
}

// Gives the space left over to the last shown column from the total on. With shown widths 200, 60
// and 100 in 400, the last becomes 100 + 40 = 140; in 250 it would be -10 and gets 40. A total in
// last place is set only above 120 and otherwise keeps its width.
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
  // With too little left the name still gets its header's width, and the columns together exceed
  // the width given.
  SetWidth(tree_column::kName, std::max(rest, HeaderWidth(tree_column::kName)));
}

}  // namespace quorlane
