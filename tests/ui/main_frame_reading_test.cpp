// SPDX-License-Identifier: GPL-3.0-or-later
// The window's read marks, next unread item, stars and removal of old news, driven as a user
// drives them, against the real core and store.
#include <QInputDialog>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include "base/settings.h"
#include "core/reports/views.h"
#include "ui/common/message_box.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CellText;
using quorlane::testing::ClickRow;
using quorlane::testing::CUiHarness;
using quorlane::testing::TreeRow;

namespace {

const std::string kWorldFeed = "http://127.0.0.1:9/world.xml";
const std::string kTechFeed = "http://127.0.0.1:9/tech.xml";
const std::string kW[] = {"http://127.0.0.1:9/w1", "http://127.0.0.1:9/w2", "http://127.0.0.1:9/w3"};
const std::string kT[] = {"http://127.0.0.1:9/t1", "http://127.0.0.1:9/t2"};
constexpr int kDayMinutes = 24 * 60;

// 世界新闻 in the directory 国际 with three unread items, 科技 at the top with two; newest first
// the list shows w1 w2 w3 t1 t2.
void Subscribe(CUiHarness& h) {
  h.AddDirectory("国际", 1);
  h.AddChannel(kWorldFeed, "世界新闻", 1);
  h.AddChannel(kTechFeed, "科技");
  for (int i = 0; i < 3; ++i) h.AddItem("世界 " + std::to_string(i + 1), kW[i], kWorldFeed, "text", i + 1);
  for (int i = 0; i < 2; ++i) h.AddItem("科技 " + std::to_string(i + 1), kT[i], kTechFeed, "text", i + 11);
}

// Runs a command as its menu item does and waits for its store work and what it showed.
void Trigger(CUiHarness& h, int id) {
  h.Frame().UpdateCommands();
  QVERIFY2(h.Frame().Commands().Enabled(id), qPrintable(QString::number(id)));
  h.Frame().Commands().Actions(id).front()->trigger();
  QTRY_VERIFY(!h.Frame().StoreWorkRunning());
  QVERIFY(h.Settle());
}

// The read flags of the store, the list's read images and the tree's unread counts, as one line.
QString State(CUiHarness& h) {
  QStringList flags;
  for (const auto& url : {kW[0], kW[1], kW[2], kT[0], kT[1]})
    flags << QString::fromStdString(h.ReadFlag(url));
  const CReportModel& list = h.Core().Views().newsList;
  QStringList rows;
  for (int row = 0; row < list.RowCount(); ++row)
    rows << (list.Image(row) == list_image::kUnread ? "N" : "Y");
  const CReportModel& tree = h.Core().Views().channelTree;
  return flags.join("") + " list " + rows.join("") + " unread " +
         CellText(tree, TreeRow(tree, "世界新闻"), tree_column::kUnread) + "/" +
         CellText(tree, TreeRow(tree, "科技"), tree_column::kUnread);
}

// The texts of the message boxes until there are count of them.
QStringList WaitForTexts(int count) {
  QStringList texts;
  (void)QTest::qWaitFor([&] {
    texts << CMessageBox::TakeTexts();
    return texts.size() >= count;
  });
  return texts;
}

int ListRowOf(CUiHarness& h, const std::string& url) {
  return h.Core().Views().newsList.FindRow(list_column::kAddress, url);
}

}  // namespace

class MainFrameReadingTest : public QObject {
  Q_OBJECT

 private slots:
  void selectedItemsReadAndUnread();
  void channelDirectoryAndAllRead_data();
  void channelDirectoryAndAllRead();
  void nextUnreadGoesOnIntoTheNextChannel();
  void starsShowInTheListAndTheStarredView();
  void deleteOldNewsAsksCountsAndRemoves();
};

void MainFrameReadingTest::selectedItemsReadAndUnread() {
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QCOMPARE(State(h), QString("NNNNN list NNNNN unread 3/2"));
  // A click and a Shift+click: the rows clicked are shown (and read), the one between is only selected.
  // One display at a time: the next click waits for the first.
  ClickRow(frame.List(), 0);
  frame.WaitForDisplays();
  ClickRow(frame.List(), 2, Qt::ShiftModifier);
  frame.WaitForDisplays();
  QVERIFY(h.Settle());
  QCOMPARE(frame.List().SelectedAddresses(), std::vector<std::string>({kW[0], kW[1], kW[2]}));
  QCOMPARE(State(h), QString("YNYNN list YNYNN unread 1/2"));
  QTest::keyClick(&frame.List(), Qt::Key_M, Qt::ControlModifier);
  QTRY_VERIFY(!frame.StoreWorkRunning());
  QVERIFY(h.Settle());
  QCOMPARE(State(h), QString("YYYNN list YYYNN unread /2"));
  QTest::keyClick(&frame.List(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  QTRY_VERIFY(!frame.StoreWorkRunning());
  QVERIFY(h.Settle());
  QCOMPARE(State(h), QString("NNNNN list NNNNN unread 3/2"));
  // The rows stay selected for the next mark.
  QCOMPARE(frame.List().SelectedAddresses().size(), size_t(3));
  QVERIFY(frame.List().model()->index(1, list_column::kTitle).data(Qt::FontRole).value<QFont>().bold());
}

void MainFrameReadingTest::channelDirectoryAndAllRead_data() {
  QTest::addColumn<QString>("treeRow");  // clicked first; empty: none
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("state");
  QTest::newRow("channel") << "科技" << int(ID_MARK_CHANNEL_READ) << "NNNYY list YY unread 3/";
  QTest::newRow("directory") << "国际" << int(ID_MARK_DIRECTORY_READ) << "YYYNN list YYYNN unread /2";
  QTest::newRow("all") << "" << int(ID_MARK_ALL_READ) << "YYYYY list YYYYY unread /";
}

void MainFrameReadingTest::channelDirectoryAndAllRead() {
  QFETCH(QString, treeRow);
  QFETCH(int, command);
  QFETCH(QString, state);
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& tree = h.Core().Views().channelTree;
  if (!treeRow.isEmpty()) {
    ClickRow(frame.Tree(), TreeRow(tree, treeRow));
    QVERIFY(h.Settle());
  }
  // Channel and directory marks need their kind of row; every scope is in the tree's pop-up menu.
  frame.UpdateCommands();
  QCOMPARE(frame.Commands().Enabled(ID_MARK_CHANNEL_READ), treeRow == "科技");
  QCOMPARE(frame.Commands().Enabled(ID_MARK_DIRECTORY_READ), treeRow == "国际");
  bool inTreeMenu = false;
  for (const QAction* action : frame.TreeMenu().actions())
    inTreeMenu = inTreeMenu || action->data() == command;
  QVERIFY(inTreeMenu);
  if (command == ID_MARK_ALL_READ) {
    // The key, from the tool bar's search box as from anywhere; the tool bar has the button.
    bool onBar = false;
    for (const QAction* action : frame.Bar().actions()) onBar = onBar || action->data() == command;
    QVERIFY(onBar);
    QTest::keyClick(h.Find<QComboBox>("titleSearchBox")->lineEdit(), Qt::Key_A,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!frame.StoreWorkRunning());
    QVERIFY(h.Settle());
  } else {
    Trigger(h, command);
  }
  QCOMPARE(State(h), state);
  // The counts are the store's: a restart shows the same.
  QVERIFY(h.Restart());
  QVERIFY(State(h).endsWith(state.section(' ', -1)));
}

void MainFrameReadingTest::nextUnreadGoesOnIntoTheNextChannel() {
  CUiHarness h;
  Subscribe(h);
  h.AddChannel("http://127.0.0.1:9/empty.xml", "空");  // no unread items: passed over
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& tree = h.Core().Views().channelTree;
  const CReportModel& list = h.Core().Views().newsList;
  ClickRow(frame.Tree(), TreeRow(tree, "世界新闻"));
  QVERIFY(h.Settle());
  QCOMPARE(h.ListRows(), 3);
  ClickRow(frame.List(), 0);
  frame.WaitForDisplays();
  const auto next = [&] {
    QTest::keyClick(&frame, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    frame.WaitForDisplays();
  };
  next();
  QCOMPARE(list.Text(list.FirstSelected(), list_column::kAddress), kW[1]);
  next();
  QCOMPARE(list.Text(list.FirstSelected(), list_column::kAddress), kW[2]);
  // The end of the list: on to 科技, whose first unread item is shown once its list has loaded.
  next();
  QTRY_COMPARE(frame.Caption().Text(), QString("科技"));
  QTRY_COMPARE(list.Text(list.FirstSelected(), list_column::kAddress), kT[0]);
  QCOMPARE(tree.FirstSelected(), TreeRow(tree, "科技"));
  frame.WaitForDisplays();
  QCOMPARE(h.ReadFlag(kT[0]), std::string("Y"));
  next();
  QCOMPARE(list.Text(list.FirstSelected(), list_column::kAddress), kT[1]);
  // Nothing unread is left anywhere.
  next();
  QCOMPARE(frame.Status().currentMessage(), QString("没有未读新闻了。"));
  QCOMPARE(list.Text(list.FirstSelected(), list_column::kAddress), kT[1]);
  // In the list of every channel it starts again above the selected row.
  QVERIFY(h.Core().MarkRead(MarkTarget::Items({kW[0]}), false).store.Ok());
  frame.Commands().Execute(ID_SHOW_ALL_NEWS);
  QVERIFY(h.Settle());
  ClickRow(frame.List(), ListRowOf(h, kT[1]));
  frame.WaitForDisplays();
  next();
  QCOMPARE(list.Text(list.FirstSelected(), list_column::kAddress), kW[0]);
}

void MainFrameReadingTest::starsShowInTheListAndTheStarredView() {
  CUiHarness h;
  Subscribe(h);
  h.AddItem("旧闻", "http://127.0.0.1:9/old", kTechFeed, "text", 400 * kDayMinutes);  // beyond every window
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  const CReportModel& list = h.Core().Views().newsList;
  QCOMPARE(h.ListRows(), 5);
  ClickRow(frame.List(), 1);
  frame.WaitForDisplays();
  frame.UpdateCommands();
  QVERIFY(!frame.Commands().Actions(ID_STAR).front()->isChecked());
  QTest::keyClick(&frame.List(), Qt::Key_I, Qt::ControlModifier);
  QTRY_VERIFY(!frame.StoreWorkRunning());
  QVERIFY(h.Settle());
  QVERIFY(h.Core().IsStarred(kW[1]).value);
  QCOMPARE(list.StateImage(1), CVelloraApp::kStarredImage);
  QCOMPARE(list.StateImage(0), 0);
  // The star stands before the title; the menu item is ticked.
  QTRY_VERIFY(!frame.List().model()->index(1, list_column::kTitle).data(Qt::DecorationRole).isNull());
  QVERIFY(frame.List().model()->index(0, list_column::kTitle).data(Qt::DecorationRole).isNull());
  frame.UpdateCommands();
  QVERIFY(frame.Commands().Actions(ID_STAR).front()->isChecked());
  // The old item starred by another program (the command line) shows in the starred view alone.
  QVERIFY(h.Core().StarItem("http://127.0.0.1:9/old").value);
  Trigger(h, ID_STARRED_ONLY);
  QVERIFY(h.Core().StarredOnly());
  QVERIFY(frame.Commands().Actions(ID_STARRED_ONLY).front()->isChecked());
  QTRY_COMPARE(h.ListRows(), 2);
  QTRY_COMPARE(list.StateImage(0) + list.StateImage(1), 2 * CVelloraApp::kStarredImage);
  Trigger(h, ID_STARRED_ONLY);
  QTRY_COMPARE(h.ListRows(), 5);
  // Stars are the store's: a restart shows them; a second Ctrl+I takes the star off.
  QVERIFY(h.Restart());
  QTRY_COMPARE(h.Core().Views().newsList.StateImage(ListRowOf(h, kW[1])), CVelloraApp::kStarredImage);
  ClickRow(h.Frame().List(), ListRowOf(h, kW[1]));
  h.Frame().WaitForDisplays();
  QTest::keyClick(&h.Frame().List(), Qt::Key_I, Qt::ControlModifier);
  QTRY_VERIFY(!h.Frame().StoreWorkRunning());
  QVERIFY(!h.Core().IsStarred(kW[1]).value);
  QCOMPARE(h.Core().Views().newsList.StateImage(ListRowOf(h, kW[1])), 0);
}

void MainFrameReadingTest::deleteOldNewsAsksCountsAndRemoves() {
  CUiHarness h;
  Subscribe(h);
  const std::string old[] = {"http://127.0.0.1:9/o1", "http://127.0.0.1:9/o2", "http://127.0.0.1:9/o3",
                             "http://127.0.0.1:9/o4"};
  for (const std::string& url : old) h.AddItem("旧闻", url, kTechFeed, "text", 40 * kDayMinutes);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // Two read, one unread, one read and starred.
  QVERIFY(h.Core().MarkRead(MarkTarget::Items({old[0], old[1], old[3]})).store.Ok());
  QVERIFY(h.Core().StarItem(old[3]).value);
  QVERIFY(h.Core().MarkRead(MarkTarget::Items({kW[0]})).store.Ok());
  // Asks how old, with the setting's days or 30, and answers with these days (0: cancelled).
  const auto run = [&](int shownDays, int days) {
    bool asked = false;
    QTimer::singleShot(0, [&] {
      auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (ask == nullptr || ask->objectName() != "oldNewsDays") return;
      asked = true;
      QCOMPARE(ask->findChild<QSpinBox*>()->value(), shownDays);
      if (days == 0) {
        ask->reject();
        return;
      }
      ask->setIntValue(days);
      ask->accept();
    });
    CMessageBox::TakeTexts();
    Trigger(h, ID_DELETE_OLD_NEWS);
    QVERIFY(asked);
  };
  const QString question = "将删除 2 条 30 天以前发布的已读新闻，未读的和收藏的新闻都保留。\n确定要删除吗？";
  CMessageBox::SetNextAnswer(QMessageBox::No);
  run(30, 30);
  QCOMPARE(WaitForTexts(1), QStringList({question}));
  QCOMPARE(h.ReadFlag(old[0]), std::string("Y"));
  run(30, 0);
  QCOMPARE(CMessageBox::TakeTexts(), QStringList());
  // Nothing that old.
  WriteSetting(h.App().Settings(), settings::kKeepReadDays, 45);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  run(45, 45);
  QCOMPARE(WaitForTexts(1), QStringList({"没有 45 天以前发布的已读新闻。"}));
  CMessageBox::SetNextAnswers({QMessageBox::Yes, QMessageBox::Ok});
  run(45, 30);
  QCOMPARE(WaitForTexts(2), QStringList({question, "已删除 2 条旧新闻。"}));
  QCOMPARE(h.ReadFlag(old[0]), std::string());
  QCOMPARE(h.ReadFlag(old[1]), std::string());
  QCOMPARE(h.ReadFlag(old[2]), std::string("N"));
  QCOMPARE(h.ReadFlag(old[3]), std::string("Y"));
  QCOMPARE(h.ReadFlag(kW[0]), std::string("Y"));
  // While a refresh is asked for or runs, the command says so and asks nothing.
  h.Core().RefreshAll();
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  frame.UpdateCommands();
  QVERIFY(frame.Commands().Execute(ID_DELETE_OLD_NEWS));
  QCOMPARE(CMessageBox::TakeTexts(), QStringList({"正在刷新频道，刷新结束后才能删除旧新闻。"}));
  h.Core().StopRefresh();
}

QUORLANE_UI_TEST_MAIN(MainFrameReadingTest)
#include "main_frame_reading_test.moc"
