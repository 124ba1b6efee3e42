// SPDX-License-Identifier: GPL-3.0-or-later
// Moving channels between directories: a drop in the channel tree and the "移动到..." chooser,
// with the duplicate rule of the channel dialog; the tree is built again around the moved row.
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/move_channel_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;
using quorlane::testing::TreeRow;

namespace {

const std::string kWorld = "http://127.0.0.1:9/world.xml";
const std::string kTech = "http://127.0.0.1:9/tech.xml";
const std::string kOther = "http://127.0.0.1:9/other.xml";

// 国际 with 国内 inside it, and 科技 beside it; 世界新闻 in 国际, 科技新闻 at the top, and a
// channel of another address also named 世界新闻 in 科技.
void Subscribe(CUiHarness& h) {
  h.AddDirectory("国际", 1);
  h.AddDirectory("科技", 2);
  h.AddDirectory("国内", 3, 1);
  h.AddChannel(kWorld, "世界新闻", 1);
  h.AddChannel(kTech, "科技新闻");
  h.AddChannel(kOther, "世界新闻", 2);
}

int RowOf(CUiHarness& h, const std::string& url) {
  const auto channel = h.Core().Views().channels.CopyOf(url);
  return channel ? channel->row : -1;
}

// The directories the channel stands in, outermost first; "" at the top level.
QString Where(CUiHarness& h, const std::string& url) {
  const auto channel = h.Core().Views().channels.CopyOf(url);
  if (!channel) return "(gone)";
  QStringList names;
  for (const std::string& name : channel->directories) names << FromGb(name);
  return names.join("│");
}

// Where each channel row of the address stands, in tree order.
QStringList Places(CUiHarness& h, const std::string& url) {
  QStringList places;
  for (const ChannelEntry& entry : h.Core().Views().channels.CopyAll()) {
    if (entry.address != url) continue;
    QStringList names;
    for (const std::string& name : entry.directories) names << FromGb(name);
    places << names.join("│");
  }
  return places;
}

int TopLevelRowOf(CUiHarness& h, const std::string& url) {
  for (const ChannelEntry& entry : h.Core().Views().channels.CopyAll()) {
    if (entry.address == url && entry.directories.empty()) return entry.row;
  }
  return -1;
}

// The texts of the message boxes, once at least one has been told.
QStringList ToldTexts() {
  QStringList texts;
  (void)QTest::qWaitFor([&] {
    texts << CMessageBox::TakeTexts();
    return !texts.isEmpty();
  });
  return texts;
}

// Runs open, which shows the chooser modally; answer sees it while it is open, with its tree and
// its OK button. A chooser that answer leaves open is cancelled then.
bool WhileOpen(const std::function<void()>& open,
               const std::function<void(CMoveChannelDlg&, QTreeWidget&, QPushButton&)>& answer) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CMoveChannelDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    seen = true;
    answer(*dialog, *dialog->findChild<QTreeWidget*>("directoryTree"),
           *dialog->findChild<QPushButton*>("ok"));
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  return seen;
}

QPoint PointOf(CNewsTreeView& tree, int row) {
  const QModelIndex index = tree.Model().IndexOf(row);
  tree.scrollTo(index);
  (void)QTest::qWaitFor([&] { return !tree.visualRect(index).isEmpty(); });
  return tree.visualRect(index).center();
}

// A drag of data over the tree that ends at this point of its viewport: whether the tree took
// the drop.
bool Drop(CNewsTreeView& tree, const QMimeData& data, QPoint at) {
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(tree.viewport(), &enter);
  QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(tree.viewport(), &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree.viewport(), &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(tree.viewport(), &drop);
  return drop.isAccepted();
}

bool DropChannel(CUiHarness& h, const std::string& url, QPoint at) {
  const std::unique_ptr<QMimeData> data(h.Frame().Tree().ChannelDragData(RowOf(h, url)));
  return Drop(h.Frame().Tree(), *data, at);
}

// The point below every row: the top level.
QPoint BelowTheRows(CNewsTreeView& tree) {
  return {tree.viewport()->width() / 2, tree.viewport()->height() - 4};
}

}  // namespace

class MoveChannelDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void dropMovesTheChannel_data();
  void dropMovesTheChannel();
  void dropsThatAreNotTaken();
  void refusedMoveSaysWhyAndKeepsTheTree();
  void moveToOpensTheChooser();
};

void MoveChannelDlgTest::dropMovesTheChannel_data() {
  QTest::addColumn<QString>("channel");
  QTest::addColumn<QString>("onto");  // a tree row's name, or "" for below the rows
  QTest::addColumn<QString>("where");
  QTest::newRow("a top-level channel into a subdirectory") << QString::fromStdString(kTech) << "国内"
                                                           << "国际│国内";
  QTest::newRow("onto a channel: into its directory") << QString::fromStdString(kTech) << "世界新闻"
                                                      << "国际";
  QTest::newRow("below the rows: to the top") << QString::fromStdString(kWorld) << ""
                                              << "";
}

void MoveChannelDlgTest::dropMovesTheChannel() {
  QFETCH(QString, channel);
  QFETCH(QString, onto);
  QFETCH(QString, where);
  const std::string url = channel.toStdString();
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CNewsTreeView& tree = h.Frame().Tree();
  const QPoint at =
      onto.isEmpty() ? BelowTheRows(tree) : PointOf(tree, TreeRow(h.Core().Views().channelTree, onto));
  CMessageBox::TakeTexts();
  QVERIFY(DropChannel(h, url, at));
  QTRY_COMPARE(Where(h, url), where);
  QCOMPARE(CMessageBox::TakeTexts(), QStringList());
  // The tree was built from the store again, with the moved channel selected where it now stands.
  QVERIFY(h.Settle());
  QCOMPARE(h.Core().Views().channelTree.FirstSelected(), RowOf(h, url));
  QCOMPARE(tree.Model().FlatRow(tree.currentIndex()), RowOf(h, url));
  QVERIFY(h.Restart());
  QCOMPARE(Where(h, url), where);
}

void MoveChannelDlgTest::dropsThatAreNotTaken() {
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CNewsTreeView& tree = h.Frame().Tree();
  const CReportModel& rows = h.Core().Views().channelTree;
  CMessageBox::TakeTexts();
  // Onto the directory it stands in, or onto a channel beside it.
  QVERIFY(!DropChannel(h, kWorld, PointOf(tree, TreeRow(rows, "国际"))));
  QVERIFY(!DropChannel(h, kTech, BelowTheRows(tree)));
  // A directory is not dragged; nor is a channel of another process, or of a tree since rebuilt.
  const std::unique_ptr<QMimeData> directory(tree.ChannelDragData(TreeRow(rows, "国内")));
  QVERIFY(!Drop(tree, *directory, BelowTheRows(tree)));
  const QByteArray format = "application/x-quorlane-channel";
  QMimeData foreign;
  foreign.setData(format, QByteArray::number(QCoreApplication::applicationPid() + 1) + "\n" +
                              QByteArray::number(RowOf(h, kTech)) + "\n" + QByteArray::fromStdString(kTech));
  QVERIFY(!Drop(tree, foreign, PointOf(tree, TreeRow(rows, "国内"))));
  QMimeData stale;
  stale.setData(format, QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                            QByteArray::number(RowOf(h, kWorld)) + "\n" + QByteArray::fromStdString(kTech));
  QVERIFY(!Drop(tree, stale, PointOf(tree, TreeRow(rows, "国内"))));
  QCoreApplication::processEvents();
  QCOMPARE(Where(h, kWorld), QString("国际"));
  QCOMPARE(Where(h, kTech), QString());
  QCOMPARE(CMessageBox::TakeTexts(), QStringList());
}

void MoveChannelDlgTest::refusedMoveSaysWhyAndKeepsTheTree() {
  CUiHarness h;
  Subscribe(h);
  h.AddChannel(kTech, "科技新闻", 2);  // one address in two directories
  QVERIFY(h.Start());
  CNewsTreeView& tree = h.Frame().Tree();
  CReportModel& rows = h.Core().Views().channelTree;
  const int before = RowOf(h, kWorld);
  rows.SelectOnly(before);
  QVERIFY(h.Settle());
  // 科技 holds another channel named 世界新闻, and the address of 科技新闻.
  const QPoint technology = PointOf(tree, TreeRow(rows, "科技"));
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  CMessageBox::TakeTexts();
  QVERIFY(DropChannel(h, kWorld, technology));
  QCOMPARE(ToldTexts(), QStringList({"「科技」中已有相同名称或地址的频道，频道「世界新闻」没有移动。"}));
  QCOMPARE(Where(h, kWorld), QString("国际"));
  QCOMPARE(RowOf(h, kWorld), before);
  QCOMPARE(rows.FirstSelected(), before);
  QVERIFY(h.Settle());
  const int topTech = TopLevelRowOf(h, kTech);
  QVERIFY(topTech >= 0);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  QVERIFY(Drop(tree, *std::unique_ptr<QMimeData>(tree.ChannelDragData(topTech)), technology));
  QCOMPARE(ToldTexts(), QStringList({"「科技」中已有相同名称或地址的频道，频道「科技新闻」没有移动。"}));
  QCOMPARE(rows.FirstSelected(), topTech);
  // The row dragged is the one that moves; the other stays where it stands.
  QVERIFY(h.Settle());
  QVERIFY(Drop(tree, *std::unique_ptr<QMimeData>(tree.ChannelDragData(topTech)),
               PointOf(tree, TreeRow(rows, "国内"))));
  QTRY_COMPARE(Places(h, kTech), QStringList({"国际│国内", "科技"}));
  QCOMPARE(CMessageBox::TakeTexts(), QStringList());
  QCOMPARE(Where(h, kWorld), QString("国际"));
}

void MoveChannelDlgTest::moveToOpensTheChooser() {
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  CReportModel& rows = h.Core().Views().channelTree;
  rows.SelectOnly(TreeRow(rows, "国内"));
  QVERIFY(h.Settle());
  frame.UpdateCommands();
  QVERIFY(!frame.Commands().Enabled(ID_CHANNEL_MOVE));
  // A click shows the channel's news, under its caption.
  QTest::mouseClick(frame.Tree().viewport(), Qt::LeftButton, {}, PointOf(frame.Tree(), RowOf(h, kTech)));
  QVERIFY(h.Settle());
  QCOMPARE(frame.Caption().Text(), QString("科技新闻"));
  frame.UpdateCommands();
  const auto open = [&] { QVERIFY(frame.Commands().Execute(ID_CHANNEL_MOVE)); };
  // Cancel moves nothing.
  QVERIFY(WhileOpen(open, [](CMoveChannelDlg& dialog, QTreeWidget& directories, QPushButton& ok) {
    QStringList nodes;
    for (QTreeWidgetItemIterator it(&directories); *it != nullptr; ++it) nodes << (*it)->text(0);
    QCOMPARE(nodes, QStringList({"我的新闻", "国际", "国内", "科技"}));
    QCOMPARE(directories.currentItem()->text(0), QString("我的新闻"));  // where it stands: no move
    QVERIFY(!ok.isEnabled());
    directories.setCurrentItem(directories.findItems("科技", Qt::MatchExactly | Qt::MatchRecursive).front());
    QVERIFY(ok.isEnabled());
    dialog.reject();
  }));
  QCOMPARE(Where(h, kTech), QString());
  QVERIFY(WhileOpen(open, [](CMoveChannelDlg&, QTreeWidget& directories, QPushButton& ok) {
    directories.setCurrentItem(directories.findItems("国内", Qt::MatchExactly | Qt::MatchRecursive).front());
    QTest::mouseClick(&ok, Qt::LeftButton);
  }));
  QCOMPARE(Where(h, kTech), QString("国际│国内"));
  QCOMPARE(frame.Caption().Text(), QString("国际│国内│科技新闻"));
  QCOMPARE(rows.FirstSelected(), RowOf(h, kTech));
}

QUORLANE_UI_TEST_MAIN(MoveChannelDlgTest)
#include "move_channel_dlg_test.moc"
