// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the main window and their enabling rules.
#include <QFile>
#include <QNetworkInformation>

#include "base/settings.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/about_dlg.h"
#include "ui/dialogs/import_opml_dlg.h"
#include "ui/dialogs/new_channel_dlg.h"
#include "ui/dialogs/open_url_dlg.h"
#include "ui/dialogs/settings_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/outside_browser.h"
#include "ui/views/res_scheme.h"

namespace quorlane {

namespace {

// Fills the main window's command table and carries out many of its commands. Entries hold an
// action and, where needed, an enabling rule and a checked-state rule, which read the window's and
// the core's state at the moment they are called. Actions on a channel or news item find its row
// through the core's view models, leave the work to the core and report failures in a message box
// or the status bar. A news item is displayed on a worker thread, which returns to the window's
// thread through a queued call.
constexpr size_t kLongestAddress = 260;  // an address this long is never shown

// Online unless the system says it has no connection; without a way to ask, assume online.
bool Online() {
  // Qt has no instance until a backend is loaded, so loading is tried first; the pointer stays
  // null where no backend offers reachability.
  if (QNetworkInformation::instance() == nullptr) {
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  }
  const QNetworkInformation* information = QNetworkInformation::instance();
  if (information == nullptr) return true;
  const auto reach = information->reachability();
  return reach == QNetworkInformation::Reachability::Online ||
         reach == QNetworkInformation::Reachability::Site ||
         reach == QNetworkInformation::Reachability::Local;
}

}  // namespace

void CMainFrame::DefineCommands() {
  CCommandTable& c = *commands_;
  // Captured by value in the rules below, since they outlive this function.
  auto idle = [this] { return !app_.Busy(); };
  c.Define(ID_CHANNEL_NEW,
           {[this] { OpenChannelDialog(CNewChannelDlg::kChannelMode); }, [this] { return !app_.Loading(); }});
  c.Define(ID_DIRECTORY_NEW, {[this] { OpenChannelDialog(CNewChannelDlg::kDirectoryMode); }});
  c.Define(ID_OPML_IMPORT, {[this] { ImportChannelGroup(); }});
  c.Define(ID_OPML_EXPORT, {[this] { ExportChannelGroup(); }});
  c.Define(ID_SETTINGS, {[this] { CSettingsDlg(profile_, this).exec(); }});
  c.Define(ID_APP_ABOUT, {[this] { CAboutDlg(this).exec(); }});
  for (int id : {ID_ENCODING_WESTERN, ID_ENCODING_GB2312, ID_ENCODING_BIG5}) c.Define(id, {});
  c.Define(ID_CHANNEL_DELETE,
           {[this] { DeleteChannel(); }, [this, idle] { return TreeRowIsChannel(0) && idle(); }});
  c.Define(ID_REFRESH_CHANNEL, {[this] { app_.RefreshChannel(app_.Views().channelTree.FirstSelected()); },
                                [this, idle] { return TreeRowIsChannel(1) && idle(); }});
  c.Define(ID_CLEAR_OFFLINE, {[this] { ClearOfflineContent(); }});
  c.Define(ID_FILE_PRINT, {[this] { display_->Print(); }});
  c.Define(ID_APP_EXIT, {[this] { close(); }});
  // isHidden() tells only whether the bar itself was hidden. isVisible() would also be false while
  // the whole window is hidden, and the check mark would be wrong.
  c.Define(
      ID_VIEW_TOOLBAR,
      {[this] { toolBar_->setVisible(toolBar_->isHidden()); }, {}, [this] { return !toolBar_->isHidden(); }});
  c.Define(
      ID_VIEW_STATUS_BAR,
      {[this] { caption_->setVisible(caption_->isHidden()); }, {}, [this] { return !caption_->isHidden(); }});
  // The font commands have consecutive ids, so the id's offset from ID_FONT_LARGEST is the level.
  // The level is captured by value, as the loop variable changes.
  for (int level = 0; level < CNewsDisplayView::kFontLevels; ++level) {
    c.Define(ID_FONT_LARGEST + level,
             {[this, level] { SetFontLevel(level); }, {}, [this, level] { return fontLevel_ == level; }});
  }
  c.Define(ID_EXPAND_ALL, {[this] { app_.Views().channelTree.ExpandAll(); }});
  c.Define(ID_SHOW_ALL_NEWS, {[this] { ShowAllNews(); }});
  c.Define(ID_HIDE_WINDOW, {[this] { showMinimized(); }});
  c.Define(ID_ENLARGE_DISPLAY,
           {[this] { ToggleEnlargedDisplay(); }, {}, [this] { return DisplayEnlarged(); }});
  c.Define(ID_REFRESH_ALL, {[this] { app_.RefreshAll(); }, [this] { return app_.RefreshAllEnabled(); }});
  c.Define(ID_STOP, {[this] { app_.StopRefresh(); }, [this] { return app_.StopEnabled(); }});
  // Row 0 has nothing before it, and without a selection the row is negative; both disable the
  // command.
  c.Define(ID_PREV_NEWS, {[this] { MoveToRow(app_.PreviousNewsRow()); },
                          [this] { return app_.Views().newsList.FirstSelected() >= 1; }});
  c.Define(ID_NEXT_NEWS, {[this] { MoveToRow(app_.NextNewsRow()); },
                          [this] {
                            const CReportModel& list = app_.Views().newsList;
                            const int selected = list.FirstSelected();
                            // With five rows, selections 0 to 3 allow a next item and 4 does not.
                            return selected >= 0 && selected < list.RowCount() - 1;
                          }});
  c.Define(ID_OPEN_IN_BROWSER, {[this] {
                                  const CReportModel& list = app_.Views().newsList;
                                  const std::string address =
                                      list.Text(list.FirstSelected(), list_column::kAddress);
                                  // The returned text is a message for the user; empty means there
                                  // is nothing to tell.
                                  const QString told = OpenInOutsideBrowser(FromGb(address));
                                  if (!told.isEmpty()) statusBar_->showMessage(told);
                                },
                                [this] { return app_.Views().newsList.FirstSelected() >= 0; }});
  c.Define(ID_HOME_PAGE, {[this] { HomePage(); }});
  c.Define(ID_VERSION_INFO, {[this] { display_->ShowResource(kVersionPageResource); }});
  c.Define(ID_OPEN_MAIN_WINDOW, {[this] { BringBack(); }});
  DefineReadingCommands();
  DefineChannelCommands();
}

void CMainFrame::UpdateCommands() {
  // First, because it can show another item and so change the selection that the rules read next.
  ShowUnreadAfterLoad();
  commands_->Update();
  if (app_.RefreshAllEnabled()) statusBar_->Progress()->setValue(0);
}

// An entry with an empty address is a directory. The minimum row lets a caller leave out the top
// row: deleting passes 0, refreshing passes 1.
bool CMainFrame::TreeRowIsChannel(int minimumRow) const {
  const int row = app_.Views().channelTree.FirstSelected();
  const std::optional<ChannelEntry> channel = app_.Views().channels.CopyAt(row);
  return row >= minimumRow && channel && !channel->address.empty();
}

void CMainFrame::OnChannelClicked(int flatRow) {
  // A click whose row is no longer the selected one is dropped before the core is asked to change
  // channel.
  if (app_.Views().channelTree.FirstSelected() != flatRow || !app_.SelectChannel(flatRow)) return;
  const std::optional<ChannelEntry> channel = app_.Views().channels.CopyAt(flatRow);
  if (!channel) return;
  ShowChannelCaption(*channel);
  // A channel whose last refresh failed says why where the user looks next.
  if (channel->state == tree_image::kFailed) statusBar_->SetPaneText(0, ShownFromGb(channel->lastResult));
  toolBar_->ClearSearch();
  commands_->Update();
}

// The core starts loading the list before the window is changed; PresentAllNews is separate for a
// load that the core has already begun.
void CMainFrame::ShowAllNews() {
  app_.ShowAllNews();
  PresentAllNews();
}

void CMainFrame::PresentAllNews() {
  SetCaption(QStringLiteral("我的新闻"));
  toolBar_->ClearSearch();
  HomePage();
  tree_->expandAll();
}

void CMainFrame::ShowRow(int row) {
  const std::string address = app_.Views().newsList.Text(row, list_column::kAddress);
  // Addresses of up to 259 bytes are shown; an empty or longer one leaves the display and
  // displayAddress_ as they were.
  if (address.empty() || address.size() >= kLongestAddress) return;
  display_->SetFontLevel(fontLevel_);
  displayAddress_ = address;
  // A failed display shows nothing; its cause is in the run's store failures. An item that is
  // no longer stored (another program cleared the store) is said so, and the list read again.
  displays_.Start([this, address] {
    // Runs on a display thread with its own copy of the address. It uses the window's members, so
    // the window must not go away before these threads have ended.
    if (app_.ShowNewsItem(address, &fullText_->Sink()).outcome != DisplayOutcome::kNotStored) return;
    // Widgets may be touched only on the window's thread, hence the queued call. With the window
    // as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          statusBar_->showMessage(QStringLiteral("这条新闻已不在本地存储中，新闻列表已重新读取。"));
          toolBar_->ClearSearch();
          app_.LoadNewsList(std::nullopt);
        },
        Qt::QueuedConnection);
  });
}

void CMainFrame::ShowSelectedRow() {
  const int row = app_.Views().newsList.FirstSelected();
  if (row >= 0) ShowRow(row);
}

void CMainFrame::MoveToRow(int row) {
  // A negative row means there is no item to move to; the focus is still set below.
  if (row >= 0) ShowRow(row);
  if (outer_->IsPaneHidden(0)) {
    display_->Browser()->setFocus();
  } else {
    list_->setFocus();
  }
}

void CMainFrame::DeleteChannel() {
  const int row = app_.Views().channelTree.FirstSelected();
  const std::optional<ChannelEntry> channel = app_.Views().channels.CopyAt(row);
  if (!channel || channel->name.empty()) return;
  const QString question = QStringLiteral("确定要删除新闻频道「%1」吗？").arg(ShownFromGb(channel->name));
  if (!CMessageBox::AskYesNo(this, question)) return;
  // The address comes from the copy made before the question, so a change of the tree while the
  // box is open cannot redirect the deletion.
  if (const StoreResult result = app_.DeleteChannel(channel->address); !result.Ok()) {
    CMessageBox::Inform(this, QString::fromStdString(result.error));
  }
}

// The mode comes as an int, so main_frame.h needs no dialog header; it must be one of
// CNewChannelDlg's modes.
void CMainFrame::OpenChannelDialog(int mode) {
  CNewChannelDlg dialog(app_, static_cast<CNewChannelDlg::Mode>(mode), this);
  dialog.exec();
}

void CMainFrame::ImportChannelGroup() {
  QString address;
  {
    // The inner block destroys this dialog before the import dialog opens; cancelling leaves the
    // address empty and ends the import.
    COpenUrlDlg ask(profile_, this);
    if (ask.exec() == QDialog::Accepted) address = ask.Result();
  }
  if (address.isEmpty()) return;
  CImportOpmlDlg(app_, address, this).exec();
}

void CMainFrame::ExportChannelGroup() {
  const QString path = AskChannelGroupFile(this, true);
  if (path.isEmpty()) return;
  // encodeName gives the path in the bytes the file system uses, which may differ from UTF-8.
  const ExportResult result = ExportOpmlFile(app_.Channels(), QFile::encodeName(path).toStdString());
  if (!result.Ok()) CMessageBox::Inform(this, QString::fromStdString(result.error));
}

void CMainFrame::ClearOfflineContent() {
  if (!CMessageBox::AskYesNo(this, QStringLiteral("确定要清除所有脱机新闻内容吗？"))) return;
  if (const StoreResult result = app_.ClearOfflineContent(); !result.Ok()) {
    CMessageBox::Inform(this, QString::fromStdString(result.error));
  }
}

bool CMainFrame::DisplayEnlarged() const { return inner_->IsPaneHidden(0) && outer_->IsPaneHidden(0); }

void CMainFrame::ToggleEnlargedDisplay() {
  inner_->TogglePane(0);
  outer_->TogglePane(0);
  // Asked after both toggles, so the focus goes to a pane that the new layout shows.
  if (DisplayEnlarged()) {
    display_->Browser()->setFocus();
  } else {
    list_->setFocus();
  }
}

void CMainFrame::SetFontLevel(int level) {
  // Kept as well as applied, because ShowRow sets it again for each item and the menu's check
  // marks read it.
  fontLevel_ = level;
  display_->SetFontLevel(level);
}

void CMainFrame::HomePage() {
  const QString home = FromGb(ReadSetting(profile_, settings::HomePage()));
  if (!home.isEmpty() && Online()) {
    display_->NavigateTo(QUrl::fromUserInput(home));
    display_->PutAddressOnTop(home);
    return;
  }
  display_->ShowResource(kAboutPageResource);
}

void CMainFrame::RestoreFromTray() {
  // Only the minimised flag is cleared, so a maximised window comes back maximised; showNormal()
  // would lose that.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void CMainFrame::BringBack() {
  // The place is set before the window is shown, so it does not appear elsewhere first and then
  // jump.
  RestorePosition();
  showNormal();
  raise();
  activateWindow();
}

}  // namespace quorlane
