// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <optional>
#include <string>

#include "base/profile.h"
#include "base/thread_group.h"
#include "core/runtime/vellora_app.h"
#include "ui/frame/caption_bar.h"
#include "ui/frame/command_table.h"
#include "ui/frame/full_text_search.h"
#include "ui/frame/news_tool_bar.h"
#include "ui/frame/pane_status_bar.h"
#include "ui/frame/status_bridge.h"
#include "ui/frame/store_work.h"
#include "ui/frame/tray_icon.h"
#include "ui/views/news_display_view.h"
#include "ui/views/news_list_view.h"
#include "ui/views/news_tree_view.h"
#include "ui/views/pane_splitter.h"

namespace quorlane {

// The main window: menus, tool bar, caption bar, the three panes in their splitters, the
// status bar and the tray icon. It shows what the core holds and hands the user's commands
// to it; what a command does lives in the core.
class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(CVelloraApp& app, Profile& profile, CStatusBridge& status, const QString& programPath);
  ~CMainFrame() override;

  CCommandTable& Commands() { return *commands_; }
  CTrayIcon& Tray() { return *tray_; }
  CPaneStatusBar& Status() { return *statusBar_; }
  CCaptionBar& Caption() { return *caption_; }
  CNewsTreeView& Tree() { return *tree_; }
  CNewsListView& List() { return *list_; }
  CNewsDisplayView& Display() { return *display_; }
  CNewsToolBar& Bar() { return *toolBar_; }
  CFullTextSearch& FullText() { return *fullText_; }
  CPaneSplitterWnd& OuterSplitter() { return *outer_; }
  CPaneSplitterWnd& InnerSplitter() { return *inner_; }
  QMenu& TreeMenu() { return treeMenu_; }
  QMenu& ListMenu() { return listMenu_; }
  int FontLevel() const { return fontLevel_; }

  // The caption bar's text; the window title is that text, " - " and "Quorlane".
  void SetCaption(const QString& text);
  void ShowAllNews();
  // The caption, home page and tree of every channel's news, whose list the core is loading.
  void PresentAllNews();
  // Shows the window where it stands, out of the tray or the minimised state, and brings it
  // forward: what a second start of the program asks for.
  void RestoreFromTray();
  // Brings every command's state in line with its rule; run at every tick.
  void UpdateCommands();
  bool HasClosed() const { return closed_; }
  // Downloads run, a list load is under way or a long store command runs.
  bool Busy();
  // A read mark, star or removal of old news runs.
  bool StoreWorkRunning() const { return work_->Running(); }
  // Waits for the display threads (at shutdown, and in tests).
  void WaitForDisplays() { displays_.Wait(); }
  void StopDisplays() { displays_.JoinAll(); }

 signals:
  // The window has closed for good: the program may end.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildPanes(const QString& programPath);
  void DefineCommands();
  // The read marks, stars, next unread item and removal of old news (main_frame_reading.cpp).
  void DefineReadingCommands();
  // A channel's properties and its moves to another directory (main_frame_channels.cpp).
  void DefineChannelCommands();
  void OpenChannelProperties();
  void ChooseChannelDirectory();
  // Files the channel of a tree row under the directory, or says why not; its row is selected
  // afterwards, where it now stands.
  void MoveChannelTo(int channelRow, int directory);
  // The caption of a channel's news: the names of its directories and its own.
  void ShowChannelCaption(const ChannelEntry& channel);
  void RestorePosition();
  void SavePosition();
  void SaveState();

  // Command handlers.
  void OnChannelClicked(int flatRow);
  void ShowSelectedRow();
  void ShowRow(int row);
  void MoveToRow(int row);
  void DeleteChannel();
  void ClearOfflineContent();
  void OpenChannelDialog(int mode);
  void ImportChannelGroup();
  void ExportChannelGroup();
  void ToggleEnlargedDisplay();
  bool DisplayEnlarged() const;
  void SetFontLevel(int level);
  void HomePage();
  // The tray's "打开主画面": the window comes back at its stored place.
  void BringBack();
  bool TreeRowIsChannel(int minimumRow) const;
  // The directory number of the selected tree row; none when it is not a directory.
  std::optional<int> SelectedDirectory() const;
  void RunMark(MarkTarget target, bool read);
  void ToggleStar();
  void ToggleStarredOnly();
  // The rows' stars after a list load, on a worker.
  void ShowListStars();
  // Shows the next unread item after the selected one, in the next channel with unread items
  // when the list has no more.
  void NextUnread();
  bool ShowUnreadAfter(int row);
  // Shows the list's first unread item once the load that a move to another channel started has ended.
  void ShowUnreadAfterLoad();
  void DeleteOldNews();
  void RemoveOldNews(int days, const StoreRead<int>& count);
  // The search box's Enter: the titles, or in the full-text mode the texts (main_frame_reading.cpp).
  void OnSearchEntered(const QString& text);
  // Into the full-text mode or out of it; a search's list gives way to the whole list.
  void ToggleFullText();

  CVelloraApp& app_;
  Profile& profile_;
  CCommandTable* commands_;
  CNewsToolBar* toolBar_;
  CCaptionBar* caption_;
  CPaneStatusBar* statusBar_;
  CTrayIcon* tray_;
  CPaneSplitterWnd* outer_ = nullptr;
  CPaneSplitterWnd* inner_ = nullptr;
  CNewsTreeView* tree_ = nullptr;
  CNewsListView* list_ = nullptr;
  CNewsDisplayView* display_ = nullptr;
  QMenu treeMenu_;
  QMenu listMenu_;
  QTimer closeTimer_;
  int fontLevel_ = 2;
  bool closed_ = false;
  std::string displayAddress_;  // the item last handed to the display
  CThreadGroup displays_;
  CStoreWork* work_;
  CFullTextSearch* fullText_ = nullptr;
  CThreadGroup listStars_;
  bool unreadAfterLoad_ = false;  // NextUnread moved to another channel, whose list is loading
  bool loadEnded_ = false;        // a list load has ended since then
};

}  // namespace quorlane
