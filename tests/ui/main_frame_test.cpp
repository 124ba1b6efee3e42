// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user drives it: keys, clicks, menus, restarts.
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "base/settings.h"
#include "core/display/display.h"
#include "core/reports/views.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "ui/common/message_box.h"
#include "ui/frame/command_ids.h"
#include "ui/views/res_scheme.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CellText;
using quorlane::testing::ClickRow;
using quorlane::testing::CUiHarness;
using quorlane::testing::TreeRow;
using quorlane::testing::WriteFileBytes;

namespace {

// Thirty seconds for the waits that depend on another process or on the web engine's first page.
// The plain QTRY macros give up after five seconds, which a slow machine may need for starting
// either.
constexpr int kWaitMs = 30000;
// The feed addresses double as keys: AddNews ties each item to its channel by handing AddItem the
// same string. They point at the local machine, so the tests need no outside network.
const std::string kWorld = "http://127.0.0.1:9/world.xml";
const std::string kTech = "http://127.0.0.1:9/tech.xml";

// A directory with one channel, a channel at the top, and five items: three of the first
// channel's, two of the second's.
void AddNews(CUiHarness& h) {
  // The number 1 is what ties 世界新闻 to this directory: AddChannel below gets the same number. 科技 is
  // added without one and so stands at the top of the tree.
  h.AddDirectory("国际", 1);
  h.AddChannel(kWorld, "世界新闻", 1);
  h.AddChannel(kTech, "科技");
  // The last argument is the item's age in minutes, so these are 1, 2 and 3 minutes old and the
  // ones of 科技 11 and 12. Listed newest first that gives rows 0 to 4 as w1 w2 w3 t1 t2. The tests
  // address rows by these numbers, so changed ages would move their expectations.
  for (int i = 1; i <= 3; ++i) {
    h.AddItem("世界 " + std::to_string(i), "http://127.0.0.1:9/w" + std::to_string(i), kWorld, "text", i);
  }
  for (int i = 1; i <= 2; ++i) {
    h.AddItem("科技 " + std::to_string(i), "http://127.0.0.1:9/t" + std::to_string(i), kTech, "text", 10 + i);
  }
}

// Brings the command states up to date before reading one, since an action's enabled flag may date
// from before the last selection. The first action stands for all that share the id; an id without
// actions counts as disabled.
bool Enabled(CMainFrame& frame, int id) {
  frame.UpdateCommands();
  const auto actions = frame.Commands().Actions(id);
  return !actions.empty() && actions.front()->isEnabled();
}

void ClickTreeRow(CMainFrame& frame, int flatRow) { ClickRow(frame.Tree(), flatRow); }

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(widget, key, modifiers);
}

// What a menu holds, as "id caption" lines; a sub-menu as "> caption", a separator as "-".
QStringList MenuLines(const QMenu* menu) {
  // Calls itself for a sub-menu and puts two spaces before each line it gets back, so depth shows
  // as indentation. Captions are kept whole, with their ampersands and tabs, so a comparison
  // covers the mnemonic and the shortcut text as well.
  QStringList lines;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      lines << "-";
    } else if (action->menu() != nullptr) {
      lines << "> " + action->text();
      for (const QString& line : MenuLines(action->menu())) lines << "  " + line;
    } else {
      lines << QString::number(action->data().toInt()) + " " + action->text();
    }
  }
  return lines;
}

}  // namespace

// Qt Test runs each private slot as a test. Each one builds its own CUiHarness, fills it before
// Start() and drives the window by keys, clicks or commands. Work that ends later is awaited with
// a QTRY macro, Settle() or WaitForDisplays() before the result is read. A message box gets its
// answer before the action that opens it, because the action does not go on until the box is
// closed.
class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartWithoutSettings();
  void menusCaptionsAndAccelerators();
  void acceleratorsActInsideBoxes();
  void enablingRules();
  void clickOnChannelLoadsItKeyboardDoesNot();
  void selectingRowShowsPageAndMarksRead();
  void nextAndPreviousKeys();
  void anItemNoLongerStoredShowsNothingAndTheListIsReadAgain();
  void enlargedDisplayIsRemembered();
  void layoutsPersistAcrossRestart();
  // Qt Test finds this by its name: the slot whose name is the test's plus _data fills the table,
  // and the test then runs once for each row. Renaming one of the two without the other breaks the
  // pair.
  void deleteAndClearAskFirst_data();
  void deleteAndClearAskFirst();
  void secondStartBringsFirstForward();
  void storeThatCannotOpenIsToldAndEnds();
  void sizeWrittenByHandIsBoundedByTheDesktop();
  void composedPageRunsNoScript();
  void browserIsMadeForTheFirstPageThatNeedsIt();
  void firstStartShowsEveryColumnWhole();
  void secondStartLeavesTheWindowWhereItStands();
  void escapeWithoutTrayLeavesTheDisplayDrawing();
  void searchBoxShowsWhatTheListShows();
  void keysThatEditTextStayInTheBoxes();
  void eachMenuGivesEveryItemItsOwnLetter();
};

// Nothing is written to the data folder's settings here, so every value checked before the time
// window is changed is a default. The other tests lean on several of them, such as the pane width
// of 150 and the place 0, 0.
void MainFrameTest::firstStartWithoutSettings() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QCOMPARE(frame.pos(), QPoint(0, 0));
  QCOMPARE(frame.size(), QSize(640, 480));
  QCOMPARE(h.Find<QComboBox>("timeWindowBox")->currentText(), QString("1 天"));
  QCOMPARE(frame.Caption().Text(), QString("我的新闻"));
  QCOMPARE(frame.windowTitle(), QString("我的新闻 - Quorlane"));
  // The splitters get their sizes when the layout has run, which may be after Start() returns, so
  // these are polled instead of compared once.
  QTRY_COMPARE(frame.OuterSplitter().sizes().front(), 150);
  QTRY_COMPARE(frame.InnerSplitter().sizes().front(), 150);
  QTRY_COMPARE(h.ListRows(), 5);
  // The progress pane takes a number and shows it as a percentage.
  frame.Status().SetPaneText(3, "40");
  QCOMPARE(frame.Status().Progress()->value(), 40);
  QCOMPARE(frame.Status().Progress()->text(), QString("40%"));
  // A new time window is kept and loads the list again.
  QComboBox* window = h.Find<QComboBox>("timeWindowBox");
  window->setFocus();
  // One step down goes from 1 天 to 7 天. The same number, 3, has to arrive both in the settings and
  // in the core: the first makes the choice last, the second governs the list that is loaded now.
  Press(window, Qt::Key_Down);
  QCOMPARE(window->currentText(), QString("7 天"));
  QCOMPARE(ReadSetting(h.App().Settings(), settings::kSelectTimeType), 3);
  QCOMPARE(h.Core().TimeWindow(), 3);
  QVERIFY(std::filesystem::exists(h.Folder() / "vellora.ncx"));
  QVERIFY(std::filesystem::exists(h.Folder() / "webhtml.ncx"));
  // Only the closing slash is checked, because the folder before it may differ from run to run.
  QVERIFY(qgetenv("ZAZO_HOME").endsWith('/'));
  // Without a home page address the display shows the About page.
  QTRY_VERIFY(frame.Display().Browser()->url().path().endsWith("/170"));
  QTRY_COMPARE(frame.Display().Browser()->title(), QString("关于 Quorlane"));
  QTRY_VERIFY(frame.Display().Resources()->SheetsServed() >= 1);  // the page's style sheet came by res
  QVERIFY(frame.Display().AddressBox()->currentText().isEmpty());
}

// Compares the menus as text and then looks up the shortcuts separately. The text after a
// caption's tab is only a label; that the key really works as a shortcut is shown by the second
// part.
void MainFrameTest::menusCaptionsAndAccelerators() {
  CUiHarness h;
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const QList<QAction*> menus = frame.menuBar()->actions();
  QStringList titles;
  for (const QAction* menu : menus) titles << menu->text();
  QCOMPARE(titles, QStringList({"文件(&F)", "视图(&V)", "动作(&A)", "帮助(&H)"}));
  // Each line begins with the command's number, written out instead of taken from command_ids.h,
  // so renumbering a constant there fails here. Some captions have one tab before the key and
  // others two; the strings are compared exactly, so that difference counts too.
  const QStringList expected[] = {
      {"32772 新建频道(&N)...\tCtrl+N", "32792 删除当前频道(&D)\tCtrl+Del", "32846 移动当前频道(&V)...",
       "32845 频道属性(&T)...\tAlt+Enter", "-", "32826 新建目录(&F)...", "-", "32799 订阅频道组(&I)...",
       "32800 导出频道组(&E)...", "-", "32776 清除所有脱机内容(&C)", "32838 删除旧新闻(&L)...",
       "57607 打印(&P)...\tCtrl+P", "32796 设置(&O)...", "-", "57665 退出(&X)"},
      {"59392 工具栏(&T)",
       "59393 信息栏(&S)",
       "-",
       "> 文字大小(&X)",
       "  32802 最大(&G)",
       "  32803 较大(&L)",
       "  32804 中(&M)",
       "  32805 较小(&S)",
       "  32806 最小(&A)",
       "> 编码(&D)",
       "  32808 西欧字符(ISO)",
       "  -",
       "  32809 简体中文(GB2312)",
       "  32810 繁体中文(Big5)",
       "32817 目录全部展开(&E)",
       "32816 显示全部新闻(&A)",
       "32837 只显示收藏(&F)",
       "-",
       "32793 隐藏主窗口(&H)\t\tEsc",
       "32781 新闻内容显示窗口最大化(&M)\t\tF2"},
      {"32779 刷新全部频道(&R)\t\tF5", "32780 停止(&S)", "-", "32786 前一条新闻(&P)\t\tCtrl+Up",
       "32787 后一条新闻(&N)\t\tCtrl+Down", "32835 下一条未读新闻(&U)\t\tCtrl+Shift+Down", "-",
       "32830 标记为已读(&M)\t\tCtrl+M", "32831 标记为未读(&K)\t\tCtrl+Shift+M",
       "32832 当前频道标记为已读(&C)", "32833 当前目录标记为已读(&D)",
       "32834 全部标记为已读(&A)\t\tCtrl+Shift+A", "32836 收藏(&T)\t\tCtrl+I", "-",
       "32827 在浏览器中打开(&B)\t\tCtrl+O"},
      {"32814 Quorlane 互联网站点(&W)\t\tHome", "32818 版本信息(&V)", "-",
       "57664 关于 Quorlane(&A)...\t\tF1"},
  };
  // The fixed bound of four cannot run past the menu list: the comparison of the titles above
  // leaves the test if there are more or fewer than four.
  for (int i = 0; i < 4; ++i) QCOMPARE(MenuLines(menus[i]->menu()), expected[i]);
  QCOMPARE(MenuLines(&frame.TreeMenu()),
           QStringList({"32772 新建新闻频道(&N)...\tCtrl+N", "32792 删除当前频道(&D)\tCtrl+Del", "-",
                        "32797 刷新当前频道(&C)", "-", "32832 当前频道标记为已读(&M)",
                        "32833 当前目录标记为已读(&I)", "32834 全部标记为已读(&A)\tCtrl+Shift+A", "-",
                        "32779 刷新全部频道(&R)\tF5", "32780 停止(&S)", "-", "32846 移动到(&V)...",
                        "32845 属性(&T)...\tAlt+Enter"}));
  QCOMPARE(MenuLines(&frame.ListMenu()),
           QStringList({"32786 前一条新闻(&P)\t\tCtrl+Up", "32787 后一条新闻(&N)\t\tCtrl+Down",
                        "32835 下一条未读新闻(&U)\t\tCtrl+Shift+Down", "-", "32830 标记为已读(&M)\t\tCtrl+M",
                        "32831 标记为未读(&K)\t\tCtrl+Shift+M", "32836 收藏(&T)\t\tCtrl+I", "-",
                        "32797 刷新当前频道(&C)", "-", "32779 刷新全部频道(&R)\t\tF5", "32780 停止(&S)"}));
  QCOMPARE(MenuLines(frame.Tray().Menu()), QStringList({"32791 打开主画面(&R)"}));
  QCOMPARE(frame.Tray().Menu()->defaultAction()->text(), QString("打开主画面(&R)"));

  // A command may have more than one key: Ctrl+Up and Ctrl+F both stand for 32786. The menu
  // captions name just the first of them, so Ctrl+F is covered by this table alone.
  const std::pair<QKeySequence, int> accelerators[] = {
      {QKeySequence("Ctrl+N"), 32772},
      {QKeySequence("Ctrl+P"), 57607},
      {QKeySequence("Ctrl+Del"), 32792},
      {QKeySequence("Ctrl+Up"), 32786},
      {QKeySequence("Ctrl+F"), 32786},
      {QKeySequence("Ctrl+Down"), 32787},
      {QKeySequence("Esc"), 32793},
      {QKeySequence("F1"), 57664},
      {QKeySequence("F2"), 32781},
      {QKeySequence("F5"), 32779},
      {QKeySequence("Home"), 32814},
      {QKeySequence("Ctrl+O"), 32827},
      {QKeySequence("Ctrl+M"), 32830},
      {QKeySequence("Ctrl+Shift+M"), 32831},
      {QKeySequence("Ctrl+Shift+A"), 32834},
      {QKeySequence("Ctrl+I"), 32836},
      {QKeySequence("Ctrl+Shift+Down"), 32835},
      {QKeySequence("Alt+Return"), 32845},
  };
  // Key, command number and context must all match on one and the same action. The
  // application-wide context is part of the check because these keys have to work wherever the
  // focus is in the program, as acceleratorsActInsideBoxes tries out.
  for (const auto& [key, id] : accelerators) {
    bool found = false;
    for (const QAction* action : frame.actions()) {
      found = found || (action->shortcut() == key && action->data().toInt() == id &&
                        action->shortcutContext() == Qt::ApplicationShortcut);
    }
    QVERIFY2(found, qPrintable(key.toString()));
  }
  // The encoding items have no command; every dialog's command is enabled.
  for (int id : {ID_ENCODING_WESTERN, ID_ENCODING_GB2312, ID_ENCODING_BIG5}) {
    QVERIFY2(!Enabled(frame, id), qPrintable(QString::number(id)));
  }
  for (int id : {ID_CHANNEL_NEW, ID_DIRECTORY_NEW})
    QVERIFY2(Enabled(frame, id), qPrintable(QString::number(id)));
  // Ticks: the medium text size, the shown bars.
  for (int id : {ID_FONT_MEDIUM, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
    QVERIFY(frame.Commands().Actions(id).front()->isChecked());
  }
  QVERIFY(!frame.Commands().Actions(ID_FONT_LARGEST).front()->isChecked());
  // A text size is a zoom step of the display, kept as "FontSize".
  frame.Commands().Actions(ID_FONT_LARGEST).front()->trigger();
  // The sizes exclude one another, so ticking the largest must untick the medium one. The setting
  // counts from the largest, which is stored as 0, so a smaller number means bigger text.
  QVERIFY(frame.Commands().Actions(ID_FONT_LARGEST).front()->isChecked());
  QVERIFY(!frame.Commands().Actions(ID_FONT_MEDIUM).front()->isChecked());
  QCOMPARE(ReadSetting(h.App().Settings(), settings::kFontSize), 0);
  QVERIFY(frame.Display().Browser()->zoomFactor() > 1.0);
}

void MainFrameTest::acceleratorsActInsideBoxes() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // The keys go to the line edit inside the combo box, since that is the widget holding the focus
  // while a user types.
  QLineEdit* search = h.Find<QComboBox>("titleSearchBox")->lineEdit();
  search->setFocus();
  search->setText("世界");
  Press(search, Qt::Key_F2);
  // F2 hides the first pane of both splitters, the tree and the list, and the second press brings
  // them back. The box has text in it, so the key is tried where typing is under way.
  QVERIFY(frame.OuterSplitter().IsPaneHidden(0) && frame.InnerSplitter().IsPaneHidden(0));
  Press(search, Qt::Key_F2);
  QVERIFY(!frame.OuterSplitter().IsPaneHidden(0));
  // Ctrl+Down from the search box moves to the next item; the box keeps its text.
  ClickRow(frame.List(), 0);
  QCOMPARE(h.Core().Views().newsList.FirstSelected(), 0);
  search->setFocus();
  Press(search, Qt::Key_Down, Qt::ControlModifier);
  QCOMPARE(h.Core().Views().newsList.FirstSelected(), 1);
  QCOMPARE(search->text(), QString("世界"));
  // Enter searches the titles; the text goes to the top of the box's list.
  search->setFocus();
  // Drops any selection and puts the caret at the end, so that Enter is pressed in the state
  // typing would have left.
  search->end(false);
  Press(search, Qt::Key_Return);
  // Three of the five titles contain 世界. The search loads the list in the background, so the count
  // is awaited.
  QTRY_COMPARE(h.ListRows(), 3);
  QCOMPARE(h.Find<QComboBox>("titleSearchBox")->itemText(0), QString("世界"));
  // Hiding the caption bar through its menu item leaves the status bar.
  frame.Commands().Actions(ID_VIEW_STATUS_BAR).front()->trigger();
  QVERIFY(frame.Caption().isHidden());
  QVERIFY(!frame.Status().isHidden());
}

void MainFrameTest::enablingRules() {
  CUiHarness h;
  AddNews(h);
  h.AddChannel("http://127.0.0.1:9/own.xml", "Quorlane");  // a top-level "Quorlane" stands first
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& tree = h.Core().Views().channelTree;
  QCOMPARE(CellText(tree, 0, 0), QString("Quorlane"));
  // No tree row and no list row is selected yet, so commands that need a channel or a current item
  // are off. Refreshing all needs neither, and there is no refresh to stop.
  QVERIFY(!Enabled(frame, ID_CHANNEL_DELETE));
  QVERIFY(!Enabled(frame, ID_REFRESH_CHANNEL));
  QVERIFY(!Enabled(frame, ID_PREV_NEWS));
  QVERIFY(!Enabled(frame, ID_NEXT_NEWS));
  QVERIFY(Enabled(frame, ID_REFRESH_ALL));
  QVERIFY(!Enabled(frame, ID_STOP));
  struct Case {
    const char* row;
    bool deleteEnabled;
    bool refreshEnabled;
  };
  // A directory allows neither command and an ordinary channel both. The top-level channel named
  // Quorlane can be deleted but not refreshed, so the two commands need separate conditions.
  for (const Case& c :
       {Case{"国际", false, false}, Case{"世界新闻", true, true}, Case{"Quorlane", true, false}}) {
    ClickTreeRow(frame, TreeRow(tree, c.row));
    QVERIFY(h.Settle());
    QCOMPARE(Enabled(frame, ID_CHANNEL_DELETE), c.deleteEnabled);
    QCOMPARE(Enabled(frame, ID_REFRESH_CHANNEL), c.refreshEnabled);
  }
  // The loop left the list on the last channel clicked. Showing all news brings back the five rows
  // that the steps below count on.
  frame.Commands().Execute(ID_SHOW_ALL_NEWS);
  QVERIFY(h.Settle());
  QCOMPARE(h.ListRows(), 5);
  // With no row selected, Down chooses row 0. Four steps then go from 0 to 4, the last of five
  // rows, so both ends of the list are tried: no previous item at 0 and no next one at 4.
  Press(&frame.List(), Qt::Key_Down);
  QCOMPARE(h.Core().Views().newsList.FirstSelected(), 0);
  QVERIFY(!Enabled(frame, ID_PREV_NEWS));
  QVERIFY(Enabled(frame, ID_NEXT_NEWS));
  for (int i = 0; i < 4; ++i) QVERIFY(frame.Commands().Execute(ID_NEXT_NEWS));
  QCOMPARE(h.Core().Views().newsList.FirstSelected(), 4);
  QVERIFY(Enabled(frame, ID_PREV_NEWS));
  QVERIFY(!Enabled(frame, ID_NEXT_NEWS));
  QVERIFY(!frame.Commands().Execute(ID_NEXT_NEWS));  // a disabled command never runs
}

void MainFrameTest::clickOnChannelLoadsItKeyboardDoesNot() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& tree = h.Core().Views().channelTree;
  // A directory: nothing changes.
  ClickTreeRow(frame, TreeRow(tree, "国际"));
  QCOMPARE(frame.Caption().Text(), QString("我的新闻"));
  ClickTreeRow(frame, TreeRow(tree, "世界新闻"));
  QTRY_COMPARE(h.ListRows(), 3);
  QCOMPARE(frame.Caption().Text(), QString("国际│世界新闻"));
  QCOMPARE(frame.windowTitle(), QString("国际│世界新闻 - Quorlane"));
  // The first load must be over before the key is pressed; otherwise the check that moving down
  // starts no load could see the tail of the click's own load.
  QTRY_VERIFY(!h.Core().Loading());
  // Moving down with the keys selects the next channel without loading it.
  frame.Tree().setFocus();
  Press(&frame.Tree(), Qt::Key_Down);
  QCOMPARE(tree.FirstSelected(), TreeRow(tree, "科技"));
  QVERIFY(!h.Core().Loading());
  // Lets events already posted run, so that a load merely queued by the key press would show in
  // the row count or the caption below.
  QCoreApplication::processEvents();
  QCOMPARE(h.ListRows(), 3);
  QCOMPARE(frame.Caption().Text(), QString("国际│世界新闻"));
}

void MainFrameTest::selectingRowShowsPageAndMarksRead() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& tree = h.Core().Views().channelTree;
  const CReportModel& list = h.Core().Views().newsList;
  // The flat row is looked up once and used to the end, which holds as long as reading an item
  // changes the counts in the tree but not its rows.
  const int world = TreeRow(tree, "世界新闻");
  QTRY_COMPARE(CellText(tree, world, 2), QString("3"));
  QVERIFY(tree.Bold(world));
  // The newest item comes first; the keyboard shows it as a click would.
  frame.List().setFocus();
  Press(&frame.List(), Qt::Key_Down);
  QCOMPARE(list.FirstSelected(), 0);
  QCOMPARE(CellText(list, 0, 1), QString("世界 1"));
  QWebEngineView* browser = frame.Display().Browser();
  // The file name shows that the composed page is loaded; the title shows that it was composed
  // from this item and is not an earlier one.
  QTRY_COMPARE(browser->url().fileName(), QString("vellora.htm"));
  QTRY_COMPARE(browser->title(), QString("世界 1"));
  // The item is marked read as part of showing it, and that goes on after the key press has
  // returned. Reading the store without this wait could still find N.
  frame.WaitForDisplays();
  QCOMPARE(h.ReadFlag("http://127.0.0.1:9/w1"), std::string("Y"));
  QCOMPARE(h.ReadFlag("http://127.0.0.1:9/w2"), std::string("N"));
  // One mark has to reach four places: the store, the list's image, its bold type and the
  // channel's unread count, which falls from 3 to 2.
  QCOMPARE(list.Image(0), list_image::kRead);
  QVERIFY(!list.Bold(0));
  QCOMPARE(CellText(tree, world, 2), QString("2"));
  QCOMPARE(frame.Display().AddressBox()->itemText(0), QString("http://127.0.0.1:9/w1"));
  // The mirror shows the read row in plain type.
  QTRY_VERIFY(!frame.List().model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
}

void MainFrameTest::nextAndPreviousKeys() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& list = h.Core().Views().newsList;
  // Nothing selected: both keys are disabled.
  Press(&frame, Qt::Key_Down, Qt::ControlModifier);
  // FirstSelected() gives -1 when no row is selected. Ctrl+Down must leave it so, while the plain
  // Down in the list that follows does choose row 0.
  QCOMPARE(list.FirstSelected(), -1);
  Press(&frame.List(), Qt::Key_Down);
  // Starting from row 0: down to 1, down to 2, up to 1, up to 0, and once more up, which stays at
  // 0 because the command is disabled on the first row.
  const int expected[] = {1, 2, 1, 0, 0};
  const bool down[] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) {
    Press(&frame, down[i] ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(list.FirstSelected(), expected[i]);
    frame.WaitForDisplays();  // a row chosen while another is being shown is not shown
  }
  QTRY_COMPARE(frame.List().CurrentFlatRow(), 0);
  frame.WaitForDisplays();
  QCOMPARE(h.ReadFlag("http://127.0.0.1:9/w1"), std::string("Y"));
}

// Another program cleared the store while the window listed its items.
void MainFrameTest::anItemNoLongerStoredShowsNothingAndTheListIsReadAgain() {
  // The list keeps its rows in memory, so a selected row may name an item that the store no longer
  // has. The window has to notice this when it tries to show the item, leave the old page standing
  // and load the list again.
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& list = h.Core().Views().newsList;
  frame.List().setFocus();
  Press(&frame.List(), Qt::Key_Down);
  QWebEngineView* browser = frame.Display().Browser();
  QTRY_COMPARE(browser->title(), QString("世界 1"));
  frame.WaitForDisplays();
  {
    // Clears the store behind the window's back, with the database lock held as the guard argument
    // demands. The block ends the guard before the next key press, so the lock is not held while
    // the window does its own work.
    CLockGuard guard(InsideOf(h.Core()).locks.database);
    ClearOfflineContent(guard, InsideOf(h.Core()).news);
  }
  Press(&frame, Qt::Key_Down, Qt::ControlModifier);
  QCOMPARE(list.FirstSelected(), 1);
  frame.WaitForDisplays();
  // Nothing shown, nothing marked: the address and the page are still the first item's.
  QCOMPARE(list.Image(1), list_image::kUnread);
  QCOMPARE(frame.Display().AddressBox()->itemText(0), QString("http://127.0.0.1:9/w1"));
  // Only the part of the message that says the item is gone is compared, so the rest of the
  // wording may change. The reload comes on its own and ends with no rows, as the store is empty.
  QTRY_VERIFY(frame.Status().currentMessage().contains(QStringLiteral("不在")));
  QTRY_COMPARE(h.ListRows(), 0);
  QCOMPARE(browser->title(), QString("世界 1"));
}

void MainFrameTest::enlargedDisplayIsRemembered() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  Press(&h.Frame(), Qt::Key_F2);
  QVERIFY(h.Frame().Tree().isHidden());
  QVERIFY(h.Frame().List().isHidden());
  h.Frame().UpdateCommands();
  QVERIFY(h.Frame().Commands().Actions(ID_ENLARGE_DISPLAY).front()->isChecked());
  QVERIFY(h.Restart());
  // Restart() puts a new window in place of the old one, so the frame has to be fetched again; a
  // reference from before must not be used.
  CMainFrame& frame = h.Frame();
  QVERIFY(frame.Tree().isHidden());
  QVERIFY(frame.List().isHidden());
  Press(&frame, Qt::Key_F2);
  QVERIFY(!frame.Tree().isHidden());
  // The window was closed with both panes hidden, and yet they come back at 150. The widths kept
  // in the settings must therefore be those from before the panes were hidden, not zero.
  QTRY_COMPARE(frame.OuterSplitter().sizes().front(), 150);
  QTRY_COMPARE(frame.InnerSplitter().sizes().front(), 150);
}

void MainFrameTest::layoutsPersistAcrossRestart() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  {
    // The block keeps this reference from being used after the restart, when its window is gone.
    CMainFrame& frame = h.Frame();
    // The sizes differ from the default of 150 and from each other, so neither a lost setting nor
    // a mix-up of the two splitters can pass.
    frame.OuterSplitter().setSizes({220, 400});
    frame.InnerSplitter().setSizes({170, 300});
    frame.Tree().header()->resizeSection(0, 130);
    QHeaderView* listHeader = frame.List().header();
    // moveSection() counts by place on the screen and not by column, so the present place of
    // column 2 is looked up first.
    listHeader->moveSection(listHeader->visualIndex(2), 1);  // the source before the title
  }
  QVERIFY(h.Restart());
  CMainFrame& frame = h.Frame();
  QTRY_COMPARE(frame.OuterSplitter().sizes().front(), 220);
  QTRY_COMPARE(frame.InnerSplitter().sizes().front(), 170);
  QCOMPARE(frame.Tree().header()->sectionSize(0), 130);
  QCOMPARE(frame.List().header()->logicalIndex(1), 2);
  QCOMPARE(frame.List().header()->logicalIndex(2), 1);
  QVERIFY(frame.List().header()->isSectionHidden(4));
  const std::vector<int> shown = h.Core().Views().newsList.ShownColumns();
  // Columns in the order they are shown: 2 was moved before 1, which gives 0, 2, 1, 3. Column 4 is
  // hidden and so is missing. The core's model must agree with the header of the view.
  QCOMPARE(shown, std::vector<int>({0, 2, 1, 3}));
}

void MainFrameTest::deleteAndClearAskFirst_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<bool>("yes");
  // The cast gives the cell the type its column was declared with, which Qt Test requires.
  QTest::newRow("delete, yes") << int(ID_CHANNEL_DELETE) << true;
  QTest::newRow("delete, no") << int(ID_CHANNEL_DELETE) << false;
  QTest::newRow("clear, yes") << int(ID_CLEAR_OFFLINE) << true;
  QTest::newRow("clear, no") << int(ID_CLEAR_OFFLINE) << false;
}

void MainFrameTest::deleteAndClearAskFirst() {
  QFETCH(int, command);
  QFETCH(bool, yes);
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& tree = h.Core().Views().channelTree;
  ClickTreeRow(frame, TreeRow(tree, "世界新闻"));
  QVERIFY(h.Settle());
  QCOMPARE(h.ListRows(), 3);
  QVERIFY(Enabled(frame, command));
  // The answer must be waiting before the command runs, because the question is asked and answered
  // inside trigger(). That is also why its text can be read straight afterwards.
  CMessageBox::SetNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
  frame.Commands().Actions(command).front()->trigger();
  const bool deleting = command == ID_CHANNEL_DELETE;
  QCOMPARE(CMessageBox::LastText(), deleting ? QString("确定要删除新闻频道「世界新闻」吗？")
                                             : QString("确定要清除所有脱机新闻内容吗？"));
  // A yes empties the list for either command: the deleted channel was the one being shown, and
  // clearing takes away all items. A no leaves its three rows.
  QTRY_COMPARE(h.ListRows(), yes ? 0 : 3);
  // TreeRow() gives a negative number for a row it does not find. The channel goes only when
  // deleting was confirmed; clearing keeps it in the tree.
  QCOMPARE(TreeRow(tree, "世界新闻") >= 0, !(deleting && yes));
  // A deleted channel's items stay; clearing removes every item, and the counts are the store's.
  QCOMPARE(h.ReadFlag("http://127.0.0.1:9/w1"), std::string(!deleting && yes ? "" : "N"));
  // Checked for clearing alone, since after a confirmed delete there is no such row to read. A
  // count of none is shown as an empty cell, not as 0.
  if (!deleting) QTRY_COMPARE(CellText(tree, TreeRow(tree, "世界新闻"), 1), QString(yes ? "" : "3"));
}

void MainFrameTest::secondStartBringsFirstForward() {
  CUiHarness h;
  QVERIFY(h.Start());
  h.Frame().hide();
  QProcess second;
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  // The shared data folder is what makes this a second start of the same program; with another
  // folder it would be a start of its own.
  second.start(QUORLANE_PROGRAM, {"--data-dir", QString::fromStdString(h.Folder().string())});
  // This wait does not run the window's event loop, so the second program has to end without
  // waiting for this thread to react. The window comes forward afterwards, when QTRY_VERIFY lets
  // events run.
  QVERIFY(second.waitForFinished(kWaitMs));
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  QTRY_VERIFY(h.Frame().isVisible());
}

void MainFrameTest::storeThatCannotOpenIsToldAndEnds() {
  CUiHarness h;
  // 4096 bytes of x are no database, so opening fails on the content although the file exists and
  // can be read. It has to be written before Start(), which opens the store.
  WriteFileBytes(h.Folder() / "webhtml.ncx", std::string(4096, 'x'));
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  // Start() shows the message box itself, so the answer is set first; it then reports failure
  // instead of leaving a window without a store. The text is compared up to its colon, leaving the
  // details after it open.
  QVERIFY(!h.Start());
  QVERIFY2(CMessageBox::LastText().contains("webhtml.ncx：数据库文件已损坏："),
           qPrintable(CMessageBox::LastText()));
}

void MainFrameTest::sizeWrittenByHandIsBoundedByTheDesktop() {
  CUiHarness h;
  // 2147483647 is the largest 32-bit signed integer, so adding Left or Top to it would overflow.
  // The size has to be bounded before such a sum is made.
  WriteFileBytes(h.Folder() / "Quorlane.ini",
                 "[Position]\nLeft=10\nTop=20\nWidth=2147483647\nHeight=2147483647\n");
  QVERIFY(h.Start());
  // The virtual size spans all screens that form one desktop, so a window stretched over two
  // monitors stays allowed. Only the size is bounded; the written place 10, 20 is kept.
  const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
  QVERIFY2(h.Frame().width() <= desktop.width() && h.Frame().height() <= desktop.height(),
           qPrintable(QString("%1x%2").arg(h.Frame().width()).arg(h.Frame().height())));
  QCOMPARE(h.Frame().pos(), QPoint(10, 20));
}

void MainFrameTest::composedPageRunsNoScript() {
  CUiHarness h;
  h.AddChannel(kWorld, "世界新闻");
  // The item tries two ways of running script: a script element, and an error handler set off by
  // an image that does not exist. Each would give itself away by a different page title.
  h.AddItem("脚本", "http://127.0.0.1:9/s", kWorld,
            "<p>正文</p><script>document.title='script ran'</script>"
            "<img src='missing.png' onerror=\"document.title='handler ran'\">");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QWebEngineView* browser = frame.Display().Browser();
  // The spy is made before the key press, so no finished load can slip by. The sheet count is
  // taken first as well: the start page may already have fetched one, so only a rise shows that
  // the composed page did.
  QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
  const int sheetsBefore = frame.Display().Resources()->SheetsServed();
  Press(&frame.List(), Qt::Key_Down);
  QTRY_COMPARE(browser->url().fileName(), QString("vellora.htm"));
  // While a page is loading the browser may report its address as the title. Waiting for a title
  // that is neither empty nor the address makes the comparison below see the page's own.
  QTRY_VERIFY(!loaded.isEmpty() && browser->url().fileName() == kComposedPageName &&
              !browser->title().isEmpty() && browser->title() != browser->url().toString());
  QTRY_VERIFY(frame.Display().Resources()->SheetsServed() > sheetsBefore);  // the style sheet came by res
  QCOMPARE(browser->title(), QString("脚本"));
  // With script allowed, the page's own policy still keeps its script from running...
  browser->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  // Empties the spy so that the wait below ends with the reload and not with the load before it.
  loaded.clear();
  browser->reload();
  QTRY_VERIFY(!loaded.isEmpty());
  QCOMPARE(browser->title(), QString("脚本"));
  // ...and the same page without the policy does change its title: the checks above can fail.
  QFile file(DisplayFilesIn(h.App().Core().TempFolder()).page);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QByteArray page = file.readAll();
  const qsizetype policy = page.indexOf("<meta http-equiv=\"Content-Security-Policy\"");
  // Without this check a page lacking the policy would give -1 here, and the removal below would
  // cut in the wrong place.
  QVERIFY(policy >= 0);
  // Takes out the whole tag, both ends included: if it began at 100 and its closing bracket stood
  // at 180, 81 bytes would go.
  page.remove(policy, page.indexOf('>', policy) - policy + 1);
  // The file's bytes are passed on undecoded, so the character set has to be named. Keeping the
  // page's own address as base lets the relative image address resolve as before, fail to load and
  // set off the handler.
  browser->setContent(page, "text/html;charset=gb2312", browser->url());
  QTRY_VERIFY(browser->title() == "script ran" || browser->title() == "handler ran");
}

void MainFrameTest::browserIsMadeForTheFirstPageThatNeedsIt() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  CNewsDisplayView& display = frame.Display();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  QCOMPARE(h.ListRows(), 5);
  // The start's About page needs no web engine.
  auto* preview = h.Find<QTextBrowser>("preview");
  QVERIFY(preview != nullptr && preview->isVisible());
  QVERIFY(preview->toPlainText().contains("Quorlane能做什么？"));
  QVERIFY(preview->toPlainText().contains("0.8.0.1011"));
  // It follows the text size as the browser does.
  const qreal medium = preview->document()->defaultFont().pointSizeF();
  // Level 0 is the largest text and 2 the medium size the window starts with, so the preview is
  // put back as it was found.
  display.SetFontLevel(0);
  QVERIFY(preview->document()->defaultFont().pointSizeF() > medium);
  display.SetFontLevel(2);
  // Gives a browser made by a timer or a queued event the time to appear; without the wait the
  // next check could pass too early. HasBrowser() is used because firstStartWithoutSettings gets a
  // browser from Browser() with just the About page shown, so calling that here would spoil the
  // test.
  QTest::qWait(200);
  QVERIFY(!display.HasBrowser());
  // The first news item shown makes the browser, which takes the preview's place.
  frame.List().setFocus();
  Press(&frame.List(), Qt::Key_Down);
  QTRY_VERIFY_WITH_TIMEOUT(display.HasBrowser(), kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(display.Browser()->title(), QString("世界 1"), kWaitMs);
  // The preview may have been deleted or merely hidden; both count as having given up its place.
  QVERIFY(h.Find<QTextBrowser>("preview") == nullptr || !h.Find<QTextBrowser>("preview")->isVisible());
  // From then on the program's pages are shown by the browser too.
  display.ShowResource(kAboutPageResource);
  QTRY_COMPARE_WITH_TIMEOUT(display.Browser()->title(), QString("关于 Quorlane"), kWaitMs);
}

// 640 x 480 with the panes of the layout's defaults: every column of the tree and of the list
// shows its whole header, and the list its whole dates; the widths are kept from then on.
void MainFrameTest::firstStartShowsEveryColumnWhole() {
  // The loop runs the same checks twice: on a first start, where the widths are chosen by the
  // program, and after a restart, where they come from the settings and must equal those noted in
  // the first turn.
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  QCOMPARE(h.Frame().size(), QSize(640, 480));
  QTRY_COMPARE(h.Frame().OuterSplitter().sizes().front(), 150);
  QMap<QString, int> widths;
  for (int start = 0; start < 2; ++start) {
    CMainFrame& frame = h.Frame();
    QCoreApplication::processEvents();
    for (CReportView* view :
         {static_cast<CReportView*>(&frame.Tree()), static_cast<CReportView*>(&frame.List())}) {
      const QHeaderView* head = view->header();
      // Columns 0 to 3 are the shown ones in both views; the list's column 4 is hidden at the
      // start.
      for (int column = 0; column <= 3; ++column) {
        const QString name =
            view->objectName() + " " + head->model()->headerData(column, Qt::Horizontal).toString();
        // The position is relative to the visible part of the header, so it turns negative when
        // the view is scrolled sideways. Together with the right edge it shows that the column
        // fits without scrolling.
        const int left = head->sectionViewportPosition(column);
        const int width = head->sectionSize(column);
        QVERIFY2(!head->isSectionHidden(column), qPrintable(name));
        QVERIFY2(width >= head->sectionSizeHint(column),
                 qPrintable(name + QString(": %1 of %2").arg(width).arg(head->sectionSizeHint(column))));
        QVERIFY2(left >= 0 && left + width <= head->viewport()->width(),
                 qPrintable(
                     name +
                     QString(": %1 to %2 of %3").arg(left).arg(left + width).arg(head->viewport()->width())));
        if (start == 0) {
          widths[name] = width;
        } else {
          QCOMPARE(width, widths[name]);
        }
      }
    }
    const int published = frame.List().header()->sectionSize(list_column::kPublished);
    // The cast is needed to make the call: sizeHintForColumn() is public in QAbstractItemView but
    // protected in QTreeView.
    const int dates =
        static_cast<QAbstractItemView&>(frame.List()).sizeHintForColumn(list_column::kPublished);
    QVERIFY2(published >= dates, qPrintable(QString("dates %1 of %2").arg(published).arg(dates)));
    if (start == 0) QVERIFY(h.Restart());
  }
}

void MainFrameTest::secondStartLeavesTheWindowWhereItStands() {
  CUiHarness h;
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  frame.move(120, 90);  // by hand, after the place was stored
  QTRY_COMPARE(frame.pos(), QPoint(120, 90));
  // Hiding comes after the move, so the window has a place of its own, 120, 90, that differs from
  // the stored 0, 0. That tells the two ways of bringing it back apart.
  frame.hide();
  QProcess second;
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(QUORLANE_PROGRAM, {"--data-dir", QString::fromStdString(h.Folder().string())});
  QVERIFY(second.waitForFinished(kWaitMs));
  QCOMPARE(second.exitCode(), 0);
  QTRY_VERIFY(frame.isVisible());
  QCOMPARE(frame.pos(), QPoint(120, 90));
  // The tray's command still brings it back at the stored place.
  frame.Commands().Execute(ID_OPEN_MAIN_WINDOW);
  QTRY_COMPARE(frame.pos(), QPoint(0, 0));
}

// Without a tray Esc minimises; where no window manager takes the window off the screen it goes
// on standing there, and what the user does in it must show.
void MainFrameTest::escapeWithoutTrayLeavesTheDisplayDrawing() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // A precondition and not a result: the rest of the test describes Esc on a desktop without a
  // tray, where the window is minimised.
  QVERIFY(!frame.Tray().Available());
  frame.List().setFocus();
  Press(&frame.List(), Qt::Key_Down);
  QWebEngineView* browser = frame.Display().Browser();
  QTRY_COMPARE(browser->title(), QString("世界 1"));
  frame.WaitForDisplays();
  Press(&frame, Qt::Key_Escape);
  // Qt counts a minimised window as visible, so both hold at once; isVisible() alone would not
  // tell that Esc had done anything.
  QVERIFY(frame.isMinimized());
  QVERIFY(frame.isVisible());
  Press(&frame.List(), Qt::Key_Down, Qt::ControlModifier);
  QVERIFY(!frame.isMinimized());
  QTRY_COMPARE(browser->title(), QString("世界 2"));
  // The engine can freeze or discard a page it takes for unseen. Active and visible together show
  // that the page was woken with the window and goes on drawing.
  QTRY_COMPARE(browser->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
  QVERIFY(browser->page()->isVisible());
}

void MainFrameTest::searchBoxShowsWhatTheListShows() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QComboBox* box = h.Find<QComboBox>("titleSearchBox");
  QLineEdit* search = box->lineEdit();
  // Types a text and presses Enter as a user would, then reports whether the window came to rest,
  // so the row count can be compared right after it.
  const auto searchFor = [&](const QString& text) {
    search->setFocus();
    search->setText(text);
    Press(search, Qt::Key_Return);
    return h.Settle();
  };
  QVERIFY(searchFor("世界"));
  QCOMPARE(h.ListRows(), 3);
  // An emptied box lists every title again.
  QVERIFY(searchFor(""));
  QCOMPARE(h.ListRows(), 5);
  // Loads without a search text empty the box and list without it: a new time window, a
  // channel, all news.
  QComboBox* window = h.Find<QComboBox>("timeWindowBox");
  // Each entry pairs an action that loads the list with the number of rows it must leave. The
  // items are minutes old, so the wider time window still gives five; the channel gives its own
  // three.
  const std::pair<std::function<void()>, int> unfiltered[] = {
      {[&] {
         window->setFocus();
         Press(window, Qt::Key_Down);
       },
       5},
      {[&] { ClickTreeRow(frame, TreeRow(h.Core().Views().channelTree, "世界新闻")); }, 3},
      {[&] { frame.Commands().Execute(ID_SHOW_ALL_NEWS); }, 5},
  };
  for (const auto& [load, rows] : unfiltered) {
    // Puts a filter in force before each load. At most the two titles of 科技 match, fewer than any
    // of the expected counts, so a load that kept the search text would show too few rows.
    QVERIFY(searchFor("科"));
    QVERIFY(h.ListRows() < rows);
    load();
    QVERIFY(h.Settle());
    QCOMPARE(h.ListRows(), rows);
    QCOMPARE(search->text(), QString());
  }
}

// Home moves the caret in a box and Ctrl+Delete deletes a word there; the keys that edit no text
// still act as commands.
void MainFrameTest::keysThatEditTextStayInTheBoxes() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  frame.List().setFocus();
  Press(&frame.List(), Qt::Key_Down);
  QTRY_COMPARE(frame.Display().Browser()->title(), QString("世界 1"));
  frame.WaitForDisplays();
  // The address of the item being shown, kept to tell later that Home and Ctrl+Delete did not act
  // as commands of the window and change what is displayed.
  const QString shown = frame.Display().AddressBox()->currentText();
  for (QComboBox* box : {h.Find<QComboBox>("titleSearchBox"), frame.Display().AddressBox()}) {
    QLineEdit* edit = box->lineEdit();
    edit->setFocus();
    // Two words with a space between: from the start of the line Ctrl+Delete removes 国际 and the
    // space and leaves 新闻. The caret is first put at the end so that Home has somewhere to move
    // from.
    edit->setText("国际 新闻");
    edit->end(false);
    Press(edit, Qt::Key_Home);
    QCOMPARE(edit->cursorPosition(), 0);
    Press(edit, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString("新闻"));
    QCOMPARE(frame.Display().AddressBox()->itemText(0), shown);  // no home page was shown
    // The counterpart to Home: F2 means nothing to a line edit, so it must still reach the window.
    // The second press restores the panes for the next box.
    Press(edit, Qt::Key_F2);
    QVERIFY(frame.OuterSplitter().IsPaneHidden(0));
    Press(edit, Qt::Key_F2);
    QVERIFY(!frame.OuterSplitter().IsPaneHidden(0));
  }
}

namespace {

// The captions that share a mnemonic letter among these actions, and inside each sub-menu.
QStringList LetterClashes(const QList<QAction*>& actions) {
  QMap<QKeySequence, QStringList> owners;
  QStringList clashes;
  for (const QAction* action : actions) {
    if (action->isSeparator()) continue;
    // mnemonic() turns the letter after the ampersand into a key sequence, so 新建频道(&N) gives
    // Alt+N. Captions without one give an empty sequence and are left out, since they cannot
    // clash.
    if (const QKeySequence letter = QKeySequence::mnemonic(action->text()); !letter.isEmpty()) {
      owners[letter] << action->text();
    }
    // A sub-menu gets a map of its own through the recursive call. Its letters are compared with
    // each other and not with those of the menu around it, because only one level is open to the
    // keys at a time.
    if (action->menu() != nullptr) clashes << LetterClashes(action->menu()->actions());
  }
  for (const QStringList& captions : owners) {
    if (captions.size() > 1) clashes << captions.join(" / ");
  }
  return clashes;
}

}  // namespace

void MainFrameTest::eachMenuGivesEveryItemItsOwnLetter() {
  CUiHarness h;
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // The menu bar's actions lead to its four menus through their sub-menus. The pop-up menus of the
  // tree, the list and the tray do not hang on the bar and have to be passed in themselves.
  for (const QList<QAction*>& menu : {frame.menuBar()->actions(), frame.TreeMenu().actions(),
                                      frame.ListMenu().actions(), frame.Tray().Menu()->actions()}) {
    const QStringList clashes = LetterClashes(menu);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
  }
}

QUORLANE_UI_TEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
