// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/news_tool_bar.h"

#include <QLineEdit>

#include "ui/views/entry_history.h"

namespace quorlane {

namespace {
// Turns what the user enters or chooses into signals and leaves the loading to their receivers.
// searched_ remembers whether the last entry had text, and ClearSearch resets it along with the
// box. AddFilterBoxes must come before ClearSearch and SetFullText, which use widgets that are
// null until then.
constexpr int kTimeWindowWidth = 72;
constexpr int kSearchWidth = 180;
const QString kTitleSearch = QStringLiteral("标题检索:");
const QString kFullTextSearch = QStringLiteral("全文检索:");
}  // namespace

CNewsToolBar::CNewsToolBar(QWidget* parent) : QToolBar(QStringLiteral("工具栏"), parent) {
  setObjectName("toolBar");
  setMovable(true);
}

void CNewsToolBar::AddFilterBoxes(int timeWindow) {
  timeWindow_ = new QComboBox(this);
  timeWindow_->setObjectName("timeWindowBox");
  timeWindow_->addItems({"1 小时", "6 小时", "1 天", "7 天", "1 年"});
  // An index outside 0 to 4 falls back to 2, one day.
  timeWindow_->setCurrentIndex(timeWindow >= 0 && timeWindow < 5 ? timeWindow : 2);
  timeWindow_->setMinimumWidth(kTimeWindowWidth);
  addWidget(timeWindow_);
  // A new time window lists without a search text.
  connect(timeWindow_, &QComboBox::activated, this, &CNewsToolBar::ClearSearch);
  // Qt calls slots in the order of connection, so the search text is gone before this signal goes
  // out.
  connect(timeWindow_, &QComboBox::activated, this, &CNewsToolBar::TimeWindowChosen);
  addSeparator();
  searchLabel_ = new QLabel(kTitleSearch, this);
  searchLabel_->setObjectName("searchLabel");
  addWidget(searchLabel_);
  search_ = new QComboBox(this);
  search_->setObjectName("titleSearchBox");
  search_->setEditable(true);
  // Keeps the combo box from adding entries by itself on Enter; RememberEntry looks after the
  // list.
  search_->setInsertPolicy(QComboBox::NoInsert);
  search_->setFixedWidth(kSearchWidth);
  addWidget(search_);
  connect(search_->lineEdit(), &QLineEdit::returnPressed, this, &CNewsToolBar::OnSearchEnter);
}

void CNewsToolBar::OnSearchEnter() {
  // Enter always searches, wherever the caret stands: an emptied box lists every title again.
  const QString text = search_->currentText();
  searched_ = !text.trimmed().isEmpty();
  // Blank input is not remembered. The history gets the text as typed, while the signal carries it
  // trimmed.
  if (searched_) RememberEntry(*search_, text);
  emit SearchEntered(text.trimmed());
}

void CNewsToolBar::ClearSearch() {
  search_->setEditText({});
  searched_ = false;
  emit SearchCleared();
}

// Changes only the mode and the label; a list from the old mode is the caller's to reload.
void CNewsToolBar::SetFullText(bool fullText) {
  fullText_ = fullText;
  searchLabel_->setText(fullText ? kFullTextSearch : kTitleSearch);
}

}  // namespace quorlane
