// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/full_text_search.h"

#include <QTimer>
#include <memory>

#include "base/file_write.h"
#include "base/whole_file.h"
#include "core/display/news_page.h"
#include "core/runtime/announce.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"

namespace quorlane {

namespace {

constexpr int kLoadWaitMs = 100;  // how often found items wait for a list load to end
const QString kRebuilding = QStringLiteral("正在建立全文索引...");
const QString kNothingFound = QStringLiteral("没有找到");

// The found items in the list, best first, as a list load leaves its rows.
void FillList(CReportModel& list, const std::vector<FoundItem>& items) {
  static_assert(list_column::kRead == 0 && list_column::kTitle == 1 && list_column::kPath == 2 &&
                list_column::kPublished == 3 && list_column::kAddress == 4);
  list.DeleteAllRows();
  for (const FoundItem& item : items) {
    ReportRow row;
    row.cells = {"", item.title, item.path, item.published, item.url};
    ShowReadState(row, item.unread);
    const int index = list.RowCount();
    row.itemData = index;
    (void)list.InsertRow(index, std::move(row));
  }
  // As at the end of a load: the view lays the rows out and the window shows their stars.
  list.RequestLayout();
}

}  // namespace

void CFullTextSearch::CMarkingSink::SetWords(std::string words) {
  std::lock_guard lock(mutex_);
  words_ = std::move(words);
}

void CFullTextSearch::CMarkingSink::Navigate(const std::filesystem::path& page) {
  std::string words;
  {
    std::lock_guard lock(mutex_);
    words = words_;
  }
  std::string written;
  if (!words.empty() && ReadWholeFile(page.string(), written)) {
    const std::string marked = WithMarkedWords(written, words);
    // A page that cannot be written again is shown as the display wrote it.
    if (marked != written && !WriteWholeFile(page, marked).empty()) (void)WriteWholeFile(page, written);
  }
  display_.Navigate(page);
}

CFullTextSearch::CFullTextSearch(CVelloraApp& app, DisplaySink& display, CPaneStatusBar& status,
                                 QWidget* parent)
    : QObject(parent), app_(app), status_(status), window_(parent), sink_(display) {}

CFullTextSearch::~CFullTextSearch() { searches_.JoinAll(); }

void CFullTextSearch::Search(std::string text) {
  const int generation = ++generation_;
  NewsSearch search;
  search.text = std::move(text);
  search.window = app_.TimeWindow();
  if (std::string channel = app_.Current().Get(); !channel.empty()) search.channel = std::move(channel);
  (void)searches_.Start([this, search = std::move(search), generation] {
    if (app_.SearchState() == SearchIndexState::kRebuildNeeded) {
      QMetaObject::invokeMethod(
          this,
          [this, generation] {
            if (generation == generation_) status_.showMessage(kRebuilding);
          },
          Qt::QueuedConnection);
    }
    auto result = std::make_shared<const SearchResult>(app_.SearchNews(search));
    QMetaObject::invokeMethod(
        this, [this, result, text = search.text, generation] { Show(result, text, generation); },
        Qt::QueuedConnection);
  });
}

void CFullTextSearch::Stop() {
  ++generation_;
  sink_.SetWords({});
}

void CFullTextSearch::Show(const std::shared_ptr<const SearchResult>& result, const std::string& text,
                           int generation) {
  if (generation != generation_) return;
  // A load would mix its rows with the items found: they come once it has ended.
  if (app_.Loading()) {
    QTimer::singleShot(kLoadWaitMs, this,
                       [this, result, text, generation] { Show(result, text, generation); });
    return;
  }
  if (status_.currentMessage() == kRebuilding) status_.clearMessage();
  if (!result->store.Ok()) {
    CMessageBox::InformOnFailure(window_, result->store);
  } else if (result->index == SearchIndexState::kUnavailable) {
    status_.showMessage(QStringLiteral("全文索引不可用：%1").arg(FromGb(result->reason)));
  } else if (!result->reason.empty()) {
    status_.showMessage(QStringLiteral("全文检索失败：%1").arg(FromGb(result->reason)));
  } else {
    FillList(app_.Views().newsList, result->items);
    sink_.SetWords(result->items.empty() ? std::string() : text);
    if (result->items.empty()) status_.showMessage(kNothingFound);
  }
  emit Finished();
}

}  // namespace quorlane
