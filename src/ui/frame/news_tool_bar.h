// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QToolBar>
#include <optional>
#include <string>

namespace quorlane {

// The main tool bar's own controls: the time window box and the title search box.
class CNewsToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit CNewsToolBar(QWidget* parent);

  // Adds the time window box ("1 小时" to "1 年", this index selected), the label and the
  // search box at the tool bar's end.
  void AddFilterBoxes(int timeWindow);
  QComboBox* TimeWindowBox() { return timeWindow_; }
  QComboBox* SearchBox() { return search_; }
  // A load without search text started: the box says so.
  void ClearSearch();

 signals:
  void TimeWindowChosen(int index);
  // The trimmed search text (empty matches every title).
  void SearchEntered(const QString& text);

 private:
  void OnSearchEnter();

  QComboBox* timeWindow_ = nullptr;
  QComboBox* search_ = nullptr;
};

}  // namespace quorlane
