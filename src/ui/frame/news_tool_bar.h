// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <optional>
#include <string>

namespace quorlane {

// The main tool bar's own controls: the time window box and the search box, which searches the
// titles or, in its full-text mode, the titles and texts.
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
  // The box's mode: full text, or the titles (at start).
  bool FullText() const { return fullText_; }
  void SetFullText(bool fullText);
  // A search with text was entered and the list shows what it found.
  bool Searched() const { return searched_; }

 signals:
  void TimeWindowChosen(int index);
  // The trimmed search text (empty matches every title).
  void SearchEntered(const QString& text);
  // The box was emptied for a load without search text.
  void SearchCleared();

 private:
  void OnSearchEnter();

  QComboBox* timeWindow_ = nullptr;
  QLabel* searchLabel_ = nullptr;
  QComboBox* search_ = nullptr;
  bool fullText_ = false;
  bool searched_ = false;
};

}  // namespace quorlane
