// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/settings.h"
#include "ui/common/gb_text.h"
#include "ui/frame/command_ids.h"

namespace quorlane {

namespace {

// Assembles the main window and connects its parts to the application. Menus, tool bar buttons and
// keys come from tables of command ids and all act through commands_, while the tree and the list
// show the application's models. Commands have to be defined before the tool bar and menus attach
// actions to them. An event filter on the whole application lets the keys act ahead of the focused
// control. Closing may take several tries: while work is running the window just hides and a timer
// closes it again later, and the layout is saved once, on the close that succeeds.
constexpr int kCloseWaitMs = 500;
const QString kProgramTitle = "Quorlane";

// One entry of a menu table: a command with its caption, a separator (id 0), or a sub-menu
// that runs until its end marker.
struct MenuEntry {
  int id;
  const char* caption;
};
// FillMenu() tests for these three values before it takes an entry for a command, so no command
// may have the id 0, -1 or -2.
constexpr int kSeparator = 0;
constexpr int kSubMenu = -1;
constexpr int kSubMenuEnd = -2;

// The key named after a tab is text for the reader and binds nothing. The binding is in
// kAccelerators, so the two have to be changed together.
constexpr MenuEntry kFileMenu[] = {
    {ID_CHANNEL_NEW, "新建频道(&N)...\tCtrl+N"},
    {ID_CHANNEL_DELETE, "删除当前频道(&D)\tCtrl+Del"},
    {ID_CHANNEL_MOVE, "移动当前频道(&V)..."},
    {ID_CHANNEL_PROPERTIES, "频道属性(&T)...\tAlt+Enter"},
    {kSeparator, ""},
    {ID_DIRECTORY_NEW, "新建目录(&F)..."},
    {kSeparator, ""},
    {ID_OPML_IMPORT, "订阅频道组(&I)..."},
    {ID_OPML_EXPORT, "导出频道组(&E)..."},
    {kSeparator, ""},
    {ID_CLEAR_OFFLINE, "清除所有脱机内容(&C)"},
    {ID_DELETE_OLD_NEWS, "删除旧新闻(&L)..."},
    {ID_FILE_PRINT, "打印(&P)...\tCtrl+P"},
    {ID_SETTINGS, "设置(&O)..."},
    {kSeparator, ""},
    {ID_APP_EXIT, "退出(&X)"},
};
constexpr MenuEntry kViewMenu[] = {
    {ID_VIEW_TOOLBAR, "工具栏(&T)"},
    {ID_VIEW_STATUS_BAR, "信息栏(&S)"},
    {kSeparator, ""},
    {kSubMenu, "文字大小(&X)"},
    {ID_FONT_LARGEST, "最大(&G)"},
    {ID_FONT_LARGER, "较大(&L)"},
    {ID_FONT_MEDIUM, "中(&M)"},
    {ID_FONT_SMALLER, "较小(&S)"},
    {ID_FONT_SMALLEST, "最小(&A)"},
    {kSubMenuEnd, ""},
    {kSubMenu, "编码(&D)"},
    {ID_ENCODING_WESTERN, "西欧字符(ISO)"},
    {kSeparator, ""},
    {ID_ENCODING_GB2312, "简体中文(GB2312)"},
    {ID_ENCODING_BIG5, "繁体中文(Big5)"},
    {kSubMenuEnd, ""},
    {ID_EXPAND_ALL, "目录全部展开(&E)"},
    {ID_SHOW_ALL_NEWS, "显示全部新闻(&A)"},
    {ID_STARRED_ONLY, "只显示收藏(&F)"},
    {kSeparator, ""},
    {ID_HIDE_WINDOW, "隐藏主窗口(&H)\t\tEsc"},
    {ID_ENLARGE_DISPLAY, "新闻内容显示窗口最大化(&M)\t\tF2"},
};
constexpr MenuEntry kActionMenu[] = {
    {ID_REFRESH_ALL, "刷新全部频道(&R)\t\tF5"},
    {ID_STOP, "停止(&S)"},
    {kSeparator, ""},
    {ID_PREV_NEWS, "前一条新闻(&P)\t\tCtrl+Up"},
    {ID_NEXT_NEWS, "后一条新闻(&N)\t\tCtrl+Down"},
    {ID_NEXT_UNREAD, "下一条未读新闻(&U)\t\tCtrl+Shift+Down"},
    {kSeparator, ""},
    {ID_MARK_READ, "标记为已读(&M)\t\tCtrl+M"},
    {ID_MARK_UNREAD, "标记为未读(&K)\t\tCtrl+Shift+M"},
    {ID_MARK_CHANNEL_READ, "当前频道标记为已读(&C)"},
    {ID_MARK_DIRECTORY_READ, "当前目录标记为已读(&D)"},
    {ID_MARK_ALL_READ, "全部标记为已读(&A)\t\tCtrl+Shift+A"},
    {ID_STAR, "收藏(&T)\t\tCtrl+I"},
    {kSeparator, ""},
    {ID_OPEN_IN_BROWSER, "在浏览器中打开(&B)\t\tCtrl+O"},
};
constexpr MenuEntry kHelpMenu[] = {
    {ID_HOME_PAGE, "Quorlane 互联网站点(&W)\t\tHome"},
    {ID_VERSION_INFO, "版本信息(&V)"},
    {kSeparator, ""},
    {ID_APP_ABOUT, "关于 Quorlane(&A)...\t\tF1"},
};
// Several entries repeat commands of the menu bar under other captions. Each entry gets an action
// of its own with the shared id, so CCommandTable::Update() keeps them all in the same state.
constexpr MenuEntry kTreeMenu[] = {
    {ID_CHANNEL_NEW, "新建新闻频道(&N)...\tCtrl+N"},
    {ID_CHANNEL_DELETE, "删除当前频道(&D)\tCtrl+Del"},
    {kSeparator, ""},
    {ID_REFRESH_CHANNEL, "刷新当前频道(&C)"},
    {kSeparator, ""},
    {ID_MARK_CHANNEL_READ, "当前频道标记为已读(&M)"},
    {ID_MARK_DIRECTORY_READ, "当前目录标记为已读(&I)"},
    {ID_MARK_ALL_READ, "全部标记为已读(&A)\tCtrl+Shift+A"},
    {kSeparator, ""},
    {ID_REFRESH_ALL, "刷新全部频道(&R)\tF5"},
    {ID_STOP, "停止(&S)"},
    {kSeparator, ""},
    {ID_CHANNEL_MOVE, "移动到(&V)..."},
    {ID_CHANNEL_PROPERTIES, "属性(&T)...\tAlt+Enter"},
};
constexpr MenuEntry kListMenu[] = {
    {ID_PREV_NEWS, "前一条新闻(&P)\t\tCtrl+Up"},
    {ID_NEXT_NEWS, "后一条新闻(&N)\t\tCtrl+Down"},
    {ID_NEXT_UNREAD, "下一条未读新闻(&U)\t\tCtrl+Shift+Down"},
    {kSeparator, ""},
    {ID_MARK_READ, "标记为已读(&M)\t\tCtrl+M"},
    {ID_MARK_UNREAD, "标记为未读(&K)\t\tCtrl+Shift+M"},
    {ID_STAR, "收藏(&T)\t\tCtrl+I"},
    {kSeparator, ""},
    {ID_REFRESH_CHANNEL, "刷新当前频道(&C)"},
    {kSeparator, ""},
    {ID_REFRESH_ALL, "刷新全部频道(&R)\t\tF5"},
    {ID_STOP, "停止(&S)"},
};

struct Accelerator {
  QKeyCombination key;
  int id;
};
// Two keys may issue one command, as Ctrl+Up and Ctrl+F do, but a key may stand here just once: Qt
// treats a shortcut held by two actions as ambiguous and triggers neither.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_CHANNEL_NEW},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Delete, ID_CHANNEL_DELETE},
    {Qt::CTRL | Qt::Key_Up, ID_PREV_NEWS},
    {Qt::CTRL | Qt::Key_F, ID_PREV_NEWS},
    {Qt::CTRL | Qt::Key_Down, ID_NEXT_NEWS},
    {QKeyCombination(Qt::Key_Escape), ID_HIDE_WINDOW},
    {QKeyCombination(Qt::Key_F1), ID_APP_ABOUT},
    {QKeyCombination(Qt::Key_F2), ID_ENLARGE_DISPLAY},
    {QKeyCombination(Qt::Key_F5), ID_REFRESH_ALL},
    {QKeyCombination(Qt::Key_Home), ID_HOME_PAGE},
    {Qt::CTRL | Qt::Key_O, ID_OPEN_IN_BROWSER},  // no text box takes it, and other readers use it alike
    // Neither the text boxes nor the web view edit with these; Ctrl+M and Ctrl+I as mail readers
    // mark and flag, Ctrl+Shift+A as readers mark everything read.
    {Qt::CTRL | Qt::Key_M, ID_MARK_READ},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_M, ID_MARK_UNREAD},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_A, ID_MARK_ALL_READ},
    {Qt::CTRL | Qt::Key_I, ID_STAR},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Down, ID_NEXT_UNREAD},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_F, ID_FULL_TEXT_SEARCH},  // Ctrl+F is taken: the previous item
    {Qt::ALT | Qt::Key_Return, ID_CHANNEL_PROPERTIES},        // the desktops' key for an object's properties
};

// A box whose text the user types: the keys it takes for its text (caret moves, deletions) stay
// its own.
bool EditsText(const QObject* target) {
  if (qobject_cast<const QLineEdit*>(target) != nullptr) return true;
  const auto* box = qobject_cast<const QComboBox*>(target);
  // A drop-down list without an edit field has no caret to move, so the accelerators act there
  // too.
  return box != nullptr && box->isEditable();
}

// Icons: the user's theme first, our own picture where the theme has none.
QIcon ThemeIcon(const char* themeName, const char* own) {
  return QIcon::fromTheme(themeName, QIcon(QString(":/icons/") + own + ".svg"));
}

// Menus and tool bar both take their pictures from here, so a command looks the same in each. An
// id without a case gets an empty icon and shows as text alone in a menu.
QIcon CommandIcon(int id) {
  switch (id) {
    case ID_CHANNEL_NEW:
      return ThemeIcon("document-new", "new");
    case ID_SETTINGS:
      return ThemeIcon("preferences-system", "settings");
    case ID_REFRESH_ALL:
      return ThemeIcon("view-refresh", "refresh");
    case ID_STOP:
      return ThemeIcon("process-stop", "stop");
    case ID_PREV_NEWS:
      return ThemeIcon("go-up", "previous");
    case ID_NEXT_NEWS:
      return ThemeIcon("go-down", "next");
    case ID_ENLARGE_DISPLAY:
      return ThemeIcon("view-fullscreen", "enlarge");
    case ID_HOME_PAGE:
      return ThemeIcon("go-home", "home");
    case ID_CLEAR_OFFLINE:
      return ThemeIcon("edit-clear", "clear");
    case ID_FILE_PRINT:
      return ThemeIcon("document-print", "print");
    case ID_DIRECTORY_NEW:
      return ThemeIcon("folder-new", "directory");
    case ID_APP_ABOUT:
      return ThemeIcon("help-about", "quorlane");
    case ID_MARK_ALL_READ:
      return ThemeIcon("mail-mark-read", "all-read");
    case ID_STAR:
      return ThemeIcon("starred", "star");
    default:
      return {};
  }
}

void FillMenu(QMenu& menu, std::span<const MenuEntry> entries, CCommandTable& commands) {
  QMenu* current = &menu;
  for (const MenuEntry& entry : entries) {
    if (entry.id == kSeparator) {
      current->addSeparator();
    } else if (entry.id == kSubMenu) {
      // Sub-menus hang from the top menu and the end marker returns to it, so the tables can nest
      // one level deep. Until that marker, separators and commands go into the sub-menu.
      current = menu.addMenu(QString::fromUtf8(entry.caption));
    } else if (entry.id == kSubMenuEnd) {
      current = &menu;
    } else {
      // The menu that shows the action also owns it, so both go together.
      QAction* action = commands.NewAction(entry.id, QString::fromUtf8(entry.caption), current);
      action->setIcon(CommandIcon(entry.id));
      // Set for each action, because some platforms and styles hide menu icons by default.
      action->setIconVisibleInMenu(true);
      current->addAction(action);
    }
  }
}

// The read state in the first column; a starred item's star before its title.
QIcon ListImage(int image, bool state) {
  if (state) return ThemeIcon("starred", "star");
  // An image number other than kUnread shows as read.
  return image == list_image::kUnread ? ThemeIcon("mail-unread", "unread") : ThemeIcon("mail-read", "read");
}

// The image number is read in two ways: with state false it tells a directory from a channel, with
// state true it picks the picture of the feed's kind. There, a number outside the four cases gets
// the unknown picture.
QIcon TreeImage(int image, bool state) {
  if (!state)
    return image == tree_image::kDirectory ? ThemeIcon("folder", "directory") : QIcon(":/icons/channel.svg");
  switch (image) {
    case tree_image::kRdf:
      return QIcon(":/icons/feed-rdf.svg");
    case tree_image::kRss:
      return QIcon(":/icons/feed-rss.svg");
    case tree_image::kNotFeed:
      return QIcon(":/icons/feed-page.svg");
    case tree_image::kFailed:
      return QIcon(":/icons/feed-failed.svg");
    default:
      return QIcon(":/icons/feed-unknown.svg");
  }
}

}  // namespace

// work_ is handed *statusBar_, and members are initialised in the order of their declaration, so
// statusBar_ has to be declared before work_ in the class.
CMainFrame::CMainFrame(CVelloraApp& app, Profile& profile, CStatusBridge& status, const QString& programPath)
    : app_(app),
      profile_(profile),
      commands_(new CCommandTable(this)),
      toolBar_(new CNewsToolBar(this)),
      caption_(new CCaptionBar(this)),
      statusBar_(new CPaneStatusBar(this)),
      tray_(new CTrayIcon(this)),
      work_(new CStoreWork(*statusBar_, this)) {
  setObjectName("mainFrame");
  setWindowIcon(QIcon(":/icons/quorlane.svg"));
  DefineCommands();
  BuildToolBar();
  BuildPanes(programPath);
  BuildMenus();
  setStatusBar(statusBar_);
  caption_->SetText(QStringLiteral("我的新闻"));
  caption_->SetPicture(QIcon(":/icons/quorlane.svg").pixmap(24, 24));
  SetCaption(QStringLiteral("我的新闻"));

  connect(&status, &CStatusBridge::StatusText, statusBar_, &CPaneStatusBar::SetPaneText);
  connect(&status, &CStatusBridge::AnimationStarted, tray_, &CTrayIcon::StartAnimation);
  connect(&status, &CStatusBridge::AnimationStopped, tray_, &CTrayIcon::StopAnimation);
  connect(tray_, &CTrayIcon::OpenRequested, this, [this] { commands_->Execute(ID_OPEN_MAIN_WINDOW); });
  // Runs every kCloseWaitMs after closeEvent() has put off a close. It stops before it calls
  // close(), because that sends a new close event, whose handler starts the timer again if work
  // has begun in the meantime.
  closeTimer_.setInterval(kCloseWaitMs);
  connect(&closeTimer_, &QTimer::timeout, this, [this] {
    if (Busy()) return;
    closeTimer_.stop();
    close();
  });
  fontLevel_ = ReadSetting(profile_, settings::kFontSize);
  // Installed on the application and not on the window, so that eventFilter() sees the events of
  // every child widget before the widget does.
  QApplication::instance()->installEventFilter(this);
  RestorePosition();
  // New actions start out enabled; this first pass brings them in line with the rules before any
  // command has run.
  commands_->Update();
}

// The filter goes first, so that no event reaches a window that is partly destroyed. The joins
// stand in the body because all members still exist there.
CMainFrame::~CMainFrame() {
  QApplication::instance()->removeEventFilter(this);
  displays_.JoinAll();
  listStars_.JoinAll();
}

void CMainFrame::BuildMenus() {
  const std::pair<const char*, std::span<const MenuEntry>> menus[] = {
      {"文件(&F)", kFileMenu}, {"视图(&V)", kViewMenu}, {"动作(&A)", kActionMenu}, {"帮助(&H)", kHelpMenu}};
  for (const auto& [title, entries] : menus) {
    FillMenu(*menuBar()->addMenu(QString::fromUtf8(title)), entries, *commands_);
  }
  FillMenu(treeMenu_, kTreeMenu, *commands_);
  FillMenu(listMenu_, kListMenu, *commands_);
  // The keys get actions of their own instead of being set on the menu items: a command such as
  // ID_REFRESH_ALL is in several menus, and the same shortcut on each item would be ambiguous.
  for (const Accelerator& accelerator : kAccelerators) {
    commands_->NewShortcut(accelerator.id, QKeySequence(accelerator.key), this);
  }
  // The entry is only marked with the id and not attached to the command; the tray's OpenRequested
  // signal runs it. The tray menu must already have an entry, since front() needs a list that is
  // not empty.
  tray_->Menu()->actions().front()->setData(ID_OPEN_MAIN_WINDOW);
}

void CMainFrame::BuildToolBar() {
  toolBar_->setIconSize({20, 20});
  const std::pair<int, const char*> buttons[] = {{ID_CHANNEL_NEW, "新建新闻频道"},
                                                 {ID_SETTINGS, "设置"},
                                                 {kSeparator, ""},
                                                 {ID_REFRESH_ALL, "刷新全部频道"},
                                                 {ID_STOP, "停止"},
                                                 {kSeparator, ""},
                                                 {ID_PREV_NEWS, "前一条新闻"},
                                                 {ID_NEXT_NEWS, "后一条新闻"},
                                                 {ID_MARK_ALL_READ, "全部标记为已读"},
                                                 {ID_ENLARGE_DISPLAY, "新闻内容显示窗口最大化"},
                                                 {kSeparator, ""}};
  for (const auto& [id, caption] : buttons) {
    if (id == kSeparator) {
      toolBar_->addSeparator();
      continue;
    }
    // The bar shows icons, and Qt uses an action's text as its tip when no other is set, so the
    // caption appears as the button's tip.
    QAction* action = commands_->NewAction(id, QString::fromUtf8(caption), toolBar_);
    action->setIcon(CommandIcon(id));
    toolBar_->addAction(action);
  }
  // The filter boxes follow the separator that ends the table. The full-text and home buttons
  // stand after the boxes and are therefore added one by one below.
  toolBar_->AddFilterBoxes(app_.TimeWindow());
  QAction* fullText = commands_->NewAction(ID_FULL_TEXT_SEARCH, QStringLiteral("全文"), toolBar_);
  fullText->setObjectName("fullTextSearch");
  fullText->setToolTip(QStringLiteral("检索新闻的全文 (Ctrl+Shift+F)"));
  toolBar_->addAction(fullText);
  // The tool bar shows icons only, and this choice has its caption instead of one.
  if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(fullText)))
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolBar_->addSeparator();
  QAction* home = commands_->NewAction(ID_HOME_PAGE, QStringLiteral("Quorlane 互联网站点"), toolBar_);
  home->setIcon(CommandIcon(ID_HOME_PAGE));
  toolBar_->addAction(home);
  addToolBar(Qt::TopToolBarArea, toolBar_);
  // The new window is set before the list is loaded, so that the load already uses it.
  connect(toolBar_, &CNewsToolBar::TimeWindowChosen, this, [this](int index) {
    app_.SetTimeWindow(index);
    app_.LoadNewsList(std::nullopt);
    WriteSetting(profile_, settings::kSelectTimeType, index);
  });
  connect(toolBar_, &CNewsToolBar::SearchEntered, this, &CMainFrame::OnSearchEntered);
}

void CMainFrame::BuildPanes(const QString& programPath) {
  auto* centre = new QWidget(this);
  auto* layout = new QVBoxLayout(centre);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(caption_);
  outer_ = new CPaneSplitterWnd(true, 0, centre);
  tree_ = new CNewsTreeView(app_.Views().channelTree, profile_, outer_);
  outer_->addWidget(tree_);
  inner_ = outer_->AddNested(1, false);
  list_ = new CNewsListView(app_.Views().newsList, profile_, inner_);
  display_ = new CNewsDisplayView(app_.Views(), profile_, programPath, inner_);
  // The search keeps references to the display and the status bar, so it is made after both.
  fullText_ = new CFullTextSearch(app_, *display_, *statusBar_, this);
  // Connected here and not with the tool bar's other signals, because fullText_ does not exist
  // when BuildToolBar() runs.
  connect(toolBar_, &CNewsToolBar::SearchCleared, fullText_, &CFullTextSearch::Stop);
  inner_->addWidget(list_);
  inner_->addWidget(display_);
  layout->addWidget(outer_, 1);
  setCentralWidget(centre);
  outer_->LoadLayout(profile_);

  tree_->Model().SetImages(TreeImage, tree_column::kStatus);
  // The tree row's tip: the channel's address and how its last download in this run ended.
  tree_->Model().SetToolTips([this](const ReportRow& row) {
    const std::string url(row.cells[tree_column::kAddress]);
    QString tip = FromGb(url);
    // A channel without a result in this run shows its address alone.
    if (const auto result = app_.LastResult(url)) {
      tip += "\n" + FromGb(result->at) + "  " + ShownFromGb(DescribeChannelResult(*result));
    }
    return tip;
  });
  list_->Model().SetImages(ListImage, list_column::kTitle);
  // A full-text search also ends by requesting a layout once it has filled the list, so the items
  // it found get their stars by the same path as loaded ones.
  connect(&list_->Model(), &CReportItemModel::LayoutRequested, this, [this] {
    // A list load has ended.
    ShowListStars();
    loadEnded_ = true;
  });
  ShowListStars();  // the first load may have ended before the list's mirror began to listen
  connect(tree_, &CNewsTreeView::ChannelClicked, this, &CMainFrame::OnChannelClicked);
  connect(tree_, &CNewsTreeView::ChannelDropped, this, &CMainFrame::MoveChannelTo);
  connect(tree_, &CReportView::MenuRequested, this, [this](QPoint at) { treeMenu_.popup(at); });
  connect(list_, &CReportView::MenuRequested, this, [this](QPoint at) { listMenu_.popup(at); });
  // Choosing a row may change which commands apply, so the actions are refreshed at once.
  connect(tree_, &CReportView::RowChosen, commands_, &CCommandTable::Update);
  // The row is shown before the update, so the rules are asked with the new item already in place.
  connect(list_, &CReportView::RowChosen, this, [this] {
    ShowSelectedRow();
    commands_->Update();
  });
  connect(list_, &QAbstractItemView::doubleClicked, this, [this] {
    ShowSelectedRow();
    commands_->Execute(ID_ENLARGE_DISPLAY);
  });
  tree_->Model().ApplyPending();
}

// The window title adds the program's name: a caption "News" gives "News - Quorlane".
void CMainFrame::SetCaption(const QString& text) {
  caption_->SetText(text);
  setWindowTitle(text + " - " + kProgramTitle);
}

void CMainFrame::RestorePosition() {
  move(ReadSetting(profile_, settings::kLeft), ReadSetting(profile_, settings::kTop));
  QSize size(ReadSetting(profile_, settings::kWidth), ReadSetting(profile_, settings::kHeight));
  // A size edited by hand far beyond every screen asks the graphics stack for a surface it
  // cannot make (the software renderer crashes): the window is at most as large as the desktop.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->virtualSize());
  // Each side is limited by itself: a stored 100000 x 700 on a desktop of 1920 x 1080 becomes 1920
  // x 700.
  resize(size);
}

void CMainFrame::SavePosition() {
  // Both edges of a direction have to be negative for the place to be dropped. A frame from -50 to
  // 749 is partly visible and is saved; one from -900 to -101 is not.
  const QRect frame = frameGeometry();
  // A minimised window may stand entirely off the screen's origin: that place is not kept.
  if ((frame.left() < 0 && frame.right() < 0) || (frame.top() < 0 && frame.bottom() < 0)) return;
  // x() and y() include the window frame while width() and height() leave it out, just as move()
  // and resize() expect them in RestorePosition(). Mixing in the frame's size would make the
  // window grow with each run.
  WriteSetting(profile_, settings::kLeft, x());
  WriteSetting(profile_, settings::kTop, y());
  WriteSetting(profile_, settings::kWidth, width());
  WriteSetting(profile_, settings::kHeight, height());
}

void CMainFrame::SaveState() {
  outer_->SaveLayout(profile_);
  tree_->SaveLayout();
  list_->SaveLayout();
  SavePosition();
}

// All of these have to be idle before the window may go; the full-text worker, for one, searches
// through app_.
bool CMainFrame::Busy() { return app_.Busy() || work_->Running() || fullText_->Running(); }

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Asked for before the test, so that a running refresh can end and a later try finds the window
  // idle.
  app_.StopRefresh();
  if (Busy()) {
    // Running downloads and loads end first, with the window already gone.
    hide();
    tray_->SetVisible(false);
    closeTimer_.start();
    // Refusing the event keeps the window in existence for the timer's next try.
    event->ignore();
    return;
  }
  // A further close event can arrive after the window has closed; the flag keeps it from saving
  // the state and emitting Closed a second time.
  if (!closed_) {
    closed_ = true;
    // Saved before Closed is emitted, so that whoever reacts to the signal finds the layout
    // already in the profile.
    SaveState();
    tray_->SetVisible(false);
    emit Closed();
  }
  event->accept();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Without a tray icon the window stays minimised as usual, because a hidden one would leave the
  // user no icon to bring it back with.
  if (isMinimized() && tray_->Available()) {
    // Queued, so that the window is hidden after Qt has finished delivering this state change.
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
  } else if (isMaximized()) {
    SavePosition();
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A window manager takes a minimised window off the screen. Where none did (an X server
  // without one), the window still stands and takes input, and the web view, told that the
  // window is minimised, would draw nothing until the window is resized.
  if ((type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress) && isMinimized() &&
      watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
    // Clears the minimised bit alone, so a window that was maximised before comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
  }
  // The accelerators act before the focused control sees the key, also in the search box and
  // the address box, but for the keys that edit their text (Home moves the caret there);
  // popups and modal boxes keep their keys.
  if (type == QEvent::ShortcutOverride && !EditsText(watched) &&
      QApplication::activePopupWidget() == nullptr && QApplication::activeModalWidget() == nullptr) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Holds the key together with its modifiers, so Ctrl+Shift+M does not match the entry for
    // Ctrl+M.
    const QKeySequence pressed(key->keyCombination());
    for (const QKeySequence& accelerator : commands_->Shortcuts()) {
      if (accelerator == pressed) {
        // A control claims a key for itself by accepting this event. Returning true keeps the
        // event from the control, and leaving it ignored tells Qt that nobody claimed the key, so
        // Qt goes on to its shortcuts and triggers the action made by NewShortcut(). The command
        // is not run here, which would issue it twice.
        event->ignore();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quorlane
