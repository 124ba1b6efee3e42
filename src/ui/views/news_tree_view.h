// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMimeData>
#include <optional>

#include "ui/views/report_view.h"

namespace quorlane {

// The channel tree: directories and channels with their counts and download states. A mouse
// click on a channel asks for its news; moving with the keys only selects. A channel dragged onto
// a directory, onto a channel of it or below the rows (the top level) asks to be moved there;
// directories are not dragged.
class CNewsTreeView : public CReportView {
  Q_OBJECT

 public:
  CNewsTreeView(CReportModel& tree, Profile& profile, QWidget* parent);

  // The directory of a row: a directory row's own number, the number of the directory a channel
  // row stands under; 0, the top level, for a top-level channel and for no row (-1).
  int DirectoryAt(int flatRow);
  // What a drag of the channel row carries; only this program's tree takes it.
  QMimeData* ChannelDragData(int flatRow);

 signals:
  void ChannelClicked(int flatRow);
  // A channel row dropped on a directory other than its own (its number; 0: the top level).
  void ChannelDropped(int channelRow, int directory);

 protected:
  void FitColumns() override;
  void FirstStartColumns(int width) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool IsChannelRow(int flatRow);
  // The channel row a drag carries, -1 when it carries none of this tree's.
  int DraggedRow(const QMimeData* carried);
  // The directory a drop at this place files the dragged channel into; none when the channel
  // stands there already or the drag carries no channel.
  std::optional<int> DropDirectory(const QDropEvent* event);
  void ShowDropTarget(int flatRow);

  static constexpr int kNoDrop = -2;
  QPoint pressedAt_;
  int pressedRow_ = -1;       // a channel row the left button went down on
  int dropTarget_ = kNoDrop;  // the row a drop would go to, -1 for the top level
};

}  // namespace quorlane
