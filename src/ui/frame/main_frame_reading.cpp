// SPDX-License-Identifier: GPL-3.0-or-later
// The window's read marks, stars, next unread item, removal of old news and the search box's two
// modes. The store commands run on a worker (CStoreWork); the list rows and the tree counts follow
// through the core's report models.
#include <QInputDialog>
#include <memory>

#include "base/settings.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"

namespace quorlane {

namespace {

// Commands are bound here to functions that read the selection from the report models on the
// window's thread, then hand the store part to work_ as a lambda. A shared result object carries
// the outcome from that lambda to the done function, which tells the user. Deleting old news takes
// two such runs, a count and then the removal, with the question between them. The next unread
// item is found without work_: NextUnread searches the list, then switches channel and leaves two
// flags that ShowUnreadAfterLoad waits on.
constexpr int kDefaultOldNewsDays = 30;  // while "KeepReadDays" keeps read news for ever
constexpr int kMostOldNewsDays = 36500;
// Shown before the days are asked for, and again if the removal itself is refused.
const QString kRefreshRuns = QStringLiteral("正在刷新频道，刷新结束后才能删除旧新闻。");

}  // namespace

// An entry holds the action, then optionally a test for its availability and one for its check
// mark.
void CMainFrame::DefineReadingCommands() {
  CCommandTable& c = *commands_;
  // Most tests below depend on work_->Running(), so the table is updated at each start and end of
  // a command.
  connect(work_, &CStoreWork::RunningChanged, commands_, &CCommandTable::Update);
  // CStoreWork::Start turns a second command down and the handlers ignore its answer, so a command
  // must not be offered while one runs.
  auto free = [this] { return !work_->Running(); };
  auto listed = [this, free] { return free() && list_->selectionModel()->hasSelection(); };
  c.Define(ID_MARK_READ, {[this] { RunMark(MarkTarget::Items(list_->SelectedAddresses()), true); }, listed});
  c.Define(ID_MARK_UNREAD,
           {[this] { RunMark(MarkTarget::Items(list_->SelectedAddresses()), false); }, listed});
  c.Define(ID_MARK_CHANNEL_READ,
           {[this] {
              const auto channel = app_.Views().channels.CopyAt(app_.Views().channelTree.FirstSelected());
              if (channel) RunMark(MarkTarget::Channels({channel->address}), true);
            },
            [this, free] { return free() && TreeRowIsChannel(0); }});
  c.Define(ID_MARK_DIRECTORY_READ,
           {[this] { RunMark(MarkTarget::Directory(SelectedDirectory().value_or(0)), true); },
            [this, free] { return free() && SelectedDirectory().has_value(); }});
  c.Define(ID_MARK_ALL_READ, {[this] { RunMark(MarkTarget::All(), true); }, free});
  c.Define(ID_NEXT_UNREAD, {[this] { NextUnread(); }});
  // ToggleStar reads the first selected row without checking it, so this entry needs a row of at
  // least 0.
  c.Define(ID_STAR, {[this] { ToggleStar(); },
                     [this, free] { return free() && app_.Views().newsList.FirstSelected() >= 0; },
                     [this] {
                       const CReportModel& list = app_.Views().newsList;
                       const int row = list.FirstSelected();
                       return row >= 0 && list.StateImage(row) == CVelloraApp::kStarredImage;
                     }});
  c.Define(ID_STARRED_ONLY, {[this] { ToggleStarredOnly(); }, {}, [this] { return app_.StarredOnly(); }});
  c.Define(ID_DELETE_OLD_NEWS, {[this] { DeleteOldNews(); }, free});
  c.Define(ID_FULL_TEXT_SEARCH, {[this] { ToggleFullText(); }, {}, [this] { return toolBar_->FullText(); }});
}

void CMainFrame::OnSearchEntered(const QString& text) {
  if (toolBar_->FullText() && !text.isEmpty()) {
    fullText_->Search(ToGb(text));
    return;
  }
  // An empty text comes here in full-text mode too, so emptying the box brings back the plain list
  // in either mode.
  fullText_->Stop();
  app_.LoadNewsList(ToGb(text));
}

// A list showing the old mode's finds is loaded anew without a search. Text that was typed but not
// yet entered stays in the box for the new mode.
void CMainFrame::ToggleFullText() {
  const bool searched = toolBar_->Searched();
  toolBar_->SetFullText(!toolBar_->FullText());
  if (searched) {
    toolBar_->ClearSearch();
    app_.LoadNewsList(std::nullopt);
  }
  toolBar_->SearchBox()->setFocus();
}

std::optional<int> CMainFrame::SelectedDirectory() const {
  const CReportModel& tree = app_.Views().channelTree;
  const int row = tree.FirstSelected();
  // A top-level channel shows the directory image too.
  if (row < 0 || tree.Image(row) != tree_image::kDirectory || app_.Views().channels.CopyAt(row)) {
    return std::nullopt;
  }
  return static_cast<int>(tree.ItemData(row));
}

// Both lambdas run after this function has returned, so they share the result through a
// shared_ptr. The target is moved into the worker's lambda and stays as it was at the click, even
// if the selection changes meanwhile.
void CMainFrame::RunMark(MarkTarget target, bool read) {
  auto result = std::make_shared<MarkResult>();
  work_->Start([this, target = std::move(target), read, result] { *result = app_.MarkRead(target, read); },
               [this, result] { CMessageBox::InformOnFailure(this, result->store); });
}

// Only the first selected row counts, and its picture decides the direction: a starred item loses
// its star, another gets one. The worker receives the address rather than the row number, which
// may mean another item by the time it runs.
void CMainFrame::ToggleStar() {
  const CReportModel& list = app_.Views().newsList;
  const int row = list.FirstSelected();
  const std::string address = list.Text(row, list_column::kAddress);
  const bool star = list.StateImage(row) != CVelloraApp::kStarredImage;
  auto result = std::make_shared<StoreResult>();
  work_->Start(
      [this, address, star, result] {
        *result = app_.StarItem(address, star).store;
        // The list's stars are refreshed only once the new star is stored. This second result
        // replaces the first, so a failure of either step reaches the user.
        if (result->Ok()) *result = app_.ShowListStars();
      },
      [this, result] { CMessageBox::InformOnFailure(this, *result); });
}

// The flag changes before the load, so that the new list is read with it.
void CMainFrame::ToggleStarredOnly() {
  app_.SetStarredOnly(!app_.StarredOnly());
  toolBar_->ClearSearch();
  app_.LoadNewsList(std::nullopt);
}

// If three loads end during one walk, the first of them adds a waiting walk and the other two find
// Running() at 2 and add none. The walk's result is dropped, so a failure here shows no message.
void CMainFrame::ShowListStars() {
  // One walk waiting behind a running one covers every load that ends meanwhile.
  if (listStars_.Running() < 2) listStars_.Start([this] { (void)app_.ShowListStars(); });
}

// Looks strictly below row: in a list of 5 rows, row 2 leads to rows 3 and 4. With -1, which also
// stands for no selection, it starts at the top. When nothing is found the selection stays as it
// was.
bool CMainFrame::ShowUnreadAfter(int row) {
  CReportModel& list = app_.Views().newsList;
  const int rows = list.RowCount();
  for (int next = row + 1; next < rows; ++next) {
    if (list.Image(next) != list_image::kUnread) continue;
    list.SelectOnly(next);
    list.EnsureVisible(next);
    MoveToRow(next);
    return true;
  }
  return false;
}

void CMainFrame::NextUnread() {
  if (ShowUnreadAfter(app_.Views().newsList.FirstSelected())) return;
  // The channels after the one shown, in tree order, then those before it.
  const std::string shown = app_.Current().Get();
  const std::vector<ChannelEntry> channels = app_.Views().channels.CopyAll();
  const auto at = std::find_if(channels.begin(), channels.end(),
                               [&shown](const ChannelEntry& entry) { return entry.address == shown; });
  // A shown address that is not among the channels starts the round at index 0.
  const size_t start = at == channels.end() ? 0 : static_cast<size_t>(at - channels.begin());
  // With 4 channels and the shown one at index 2, the steps visit 3, 0, 1 and at last 2, which is
  // skipped as the shown one. An empty channel list never enters the loop, so the remainder is not
  // taken by zero.
  for (size_t step = 1; !shown.empty() && step <= channels.size(); ++step) {
    const ChannelEntry& channel = channels[(start + step) % channels.size()];
    if (channel.unread == 0 || channel.address == shown) continue;
    app_.Views().channelTree.SelectOnly(channel.row);
    app_.Views().channelTree.EnsureVisible(channel.row);
    OnChannelClicked(channel.row);
    // The row is not chosen here but in ShowUnreadAfterLoad. Clearing loadEnded_ makes it wait for
    // an end that is noted from now on, not one left from an earlier load.
    unreadAfterLoad_ = true;
    loadEnded_ = false;
    return;
  }
  // Every channel shown, or no other with unread items: those above the selected one.
  if (!ShowUnreadAfter(-1)) statusBar_->showMessage(QStringLiteral("没有未读新闻了。"));
}

// Acts only when a jump is pending, a load's end has been noted and no load is running. The
// request is cleared before the search, so it moves the selection once at most.
void CMainFrame::ShowUnreadAfterLoad() {
  if (!unreadAfterLoad_ || !loadEnded_ || app_.Loading()) return;
  unreadAfterLoad_ = false;
  (void)ShowUnreadAfter(-1);
}

void CMainFrame::DeleteOldNews() {
  if (app_.StopEnabled() || app_.RefreshRequested()) {
    CMessageBox::Inform(this, kRefreshRuns);
    return;
  }
  QInputDialog ask(this);
  ask.setObjectName("oldNewsDays");
  ask.setWindowTitle(QStringLiteral("删除旧新闻"));
  ask.setInputMode(QInputDialog::IntInput);
  ask.setLabelText(QStringLiteral("删除多少天以前发布的已读新闻(&D)："));
  ask.setIntRange(1, kMostOldNewsDays);
  const int kept = ReadSetting(profile_, settings::kKeepReadDays);
  // A setting of 45 offers 45 and a setting of 0 offers 30; one of 40000 is held to 36500 by the
  // range above.
  ask.setIntValue(kept > 0 ? kept : kDefaultOldNewsDays);
  ask.setOkButtonText(QStringLiteral("确定"));
  ask.setCancelButtonText(QStringLiteral("取消"));
  if (ask.exec() != QDialog::Accepted) return;
  const int days = ask.intValue();
  // The count runs first so that the question can name a number; its done function asks and starts
  // the removal.
  auto count = std::make_shared<StoreRead<int>>();
  work_->Start([this, days, count] { *count = app_.CountOldNews(days); },
               [this, days, count] { RemoveOldNews(days, *count); });
}

// Runs as the done step of the count and starts the next command from there, so work_ must no
// longer count as running by then.
void CMainFrame::RemoveOldNews(int days, const StoreRead<int>& count) {
  // A failed count is reported first, since its value would otherwise be taken for a real number.
  if (!count.store.Ok()) {
    CMessageBox::InformOnFailure(this, count.store);
    return;
  }
  if (count.value == 0) {
    CMessageBox::Inform(this, QStringLiteral("没有 %1 天以前发布的已读新闻。").arg(days));
    return;
  }
  const QString question =
      QStringLiteral("将删除 %1 条 %2 天以前发布的已读新闻，未读的和收藏的新闻都保留。\n确定要删除吗？")
          .arg(count.value)
          .arg(days);
  if (!CMessageBox::AskYesNo(this, question)) return;
  auto result = std::make_shared<CleanupResult>();
  // The worker gets the days, not the items counted, so the closing message takes its number from
  // the removal's own result.
  work_->Start([this, days, result] { *result = app_.RemoveOldNews(days); },
               [this, result] {
                 // A refresh can begin while the question is open, so a refusal is possible here
                 // despite the check in DeleteOldNews.
                 if (result->refused) {
                   CMessageBox::Inform(this, kRefreshRuns);
                 } else if (!result->store.Ok()) {
                   CMessageBox::InformOnFailure(this, result->store);
                 } else {
                   CMessageBox::Inform(this, QStringLiteral("已删除 %1 条旧新闻。").arg(result->removed));
                 }
               });
}

}  // namespace quorlane
