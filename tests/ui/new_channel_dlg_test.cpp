// SPDX-License-Identifier: GPL-3.0-or-later
// The channel and directory dialog driven as a user drives it, over the real store and, for
// the channel title, a feed server on 127.0.0.1.
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "base/codepage.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/http_server.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/feed_choice_dlg.h"
#include "ui/dialogs/new_channel_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CellText;
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;
using quorlane::testing::SilentServer;
using quorlane::testing::TreeRow;

namespace {

const std::string kWorld = "http://127.0.0.1:9/world.xml";

// The dialog of a started program, shown.
struct Dialog {
  // Modal, as the command runs it: the window's own keys do not reach it.
  explicit Dialog(CUiHarness& h, CNewChannelDlg::Mode mode) : dlg(h.Core(), mode, &h.Frame()) {
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    // Asked for explicitly because show() alone need not activate the window, and setFocus() gives
    // a widget the keyboard only in the active window.
    QApplication::setActiveWindow(&dlg);
  }
  // Looks a control up by its object name and type. The result is null when either differs, and
  // callers use it unchecked, so a control renamed in the dialog must be renamed here too.
  template <typename T>
  T* Find(const char* name) {
    return dlg.findChild<T*>(name);
  }
  // Searches all levels for an item whose first column is exactly this text and takes the first
  // found. The dialog refills its tree, so look a node up again after each change instead of
  // keeping the pointer.
  QTreeWidgetItem* Node(const QString& name) {
    const auto found =
        Find<QTreeWidget>("directoryTree")->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Returns false for an unknown name, so that the QVERIFY around the call fails in the test
  // itself.
  bool Select(const QString& name) {
    QTreeWidgetItem* node = Node(name);
    if (node == nullptr) return false;
    Find<QTreeWidget>("directoryTree")->setCurrentItem(node);
    return true;
  }
  // Replaces the whole field: the old text is selected, and insert() overwrites the selection. An
  // empty text therefore just clears the field.
  void Type(const char* edit, const QString& text) {
    QLineEdit* line = Find<QLineEdit>(edit);
    line->setFocus();
    line->selectAll();
    line->insert(text);  // as typed; key events carry Latin-1 only
  }
  // Presses OK and waits for the fetch of a channel's address, if one started.
  void Ok() {
    ClickOk();
    // When no fetch began, the wait ends at once. A failed QVERIFY here leaves only this helper;
    // the test is marked as failed but runs on.
    QVERIFY(QTest::qWaitFor([this] { return !dlg.Fetching(); }, 30000));
  }
  // Returns without waiting, for the test that looks at the dialog while a fetch is under way. A
  // click on a disabled button does nothing.
  void ClickOk() { QTest::mouseClick(Find<QPushButton>("ok"), Qt::LeftButton); }
  // One button with two jobs: it deletes the selected directory in directory mode and clears
  // everything in channel mode.
  void Button3() { QTest::mouseClick(Find<QPushButton>("button3"), Qt::LeftButton); }
  // "name@directory id" of every channel row, in table order; with the address, "name url@id".
  static QStringList Channels(CUiHarness& h, bool withUrl = false) {
    QStringList rows;
    // The database lock is held until the rows are built; the guard itself is handed to the
    // select.
    CLockGuard guard(InsideOf(h.Core()).locks.database);
    std::vector<ChannelRow> read;
    SelectChannels(guard, InsideOf(h.Core()).channels, read);
    for (const ChannelRow& row : read) {
      // Names are stored in the GB encoding and converted here to compare with the UTF-8 literals.
      // A channel at the top level reads "世界@00000000".
      rows << QString::fromStdString(GbToUtf8(row.desc) + (withUrl ? " " + row.url : "") + "@" +
                                     row.directoryId);
    }
    return rows;
  }
  // Gives "name@id" for each directory in the order of the select. The parent is not part of the
  // text. Tests take last() as the newest directory, so they rely on that order.
  static QStringList Directories(CUiHarness& h) {
    QStringList rows;
    CLockGuard guard(InsideOf(h.Core()).locks.database);
    for (const DirectoryRow& row : SelectAllDirectories(guard, InsideOf(h.Core()).channels)) {
      rows << QString::fromStdString(GbToUtf8(row.name) + "@" + row.id);
    }
    return rows;
  }

  // A member that also has the harness's window as Qt parent. Declare a Dialog after its harness,
  // so that it is destroyed first and leaves its parent; otherwise the window would delete an
  // object it does not own.
  CNewChannelDlg dlg;
};

// Starts the program with the channel 世界新闻 in the directory 国际 (id 1).
bool StartWithWorldChannel(CUiHarness& h) {
  // Rows go in before Start(), so the program finds them when it comes up. The number 1 is the
  // directory's id, stored as 00000001, and the channel names it as its directory.
  h.AddDirectory("国际", 1);
  h.AddChannel(kWorld, "世界新闻", 1);
  return h.Start();
}

// The title goes in unescaped, so it must hold no XML markup characters.
std::string Feed(const std::string& title) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>" + title +
         "</title><link>http://127.0.0.1/</link><item><title>a</title></item></channel></rss>";
}

// A feed titled "  环球 科技 ", a page that is no feed, a site's page that announces two feeds,
// and one that announces none.
void Serve(LocalHttpServer& server) {
  // The handler runs long after this function has returned, so it keeps its own copy of the page.
  // The type is kept as a bare pointer and must be a string literal.
  const auto page = [&server](const std::string& path, const std::string& html, const char* type) {
    server.Get(path, [html, type](const httplib::Request&, httplib::Response& response) {
      response.set_content(html, type);
    });
  };
  page("/feed.xml", Feed("  环球 科技 "), "text/xml");
  page("/untitled.xml", "<html><body>no feed</body></html>", "text/html");
  // The two links test different forms: "../feed.xml" is relative to /site/ and resolves to
  // /feed.xml, with a title; "/atom.xml" starts at the root and has none. Nothing is served at
  // /atom.xml, so no test row subscribes to it.
  page("/site/",
       "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" title=\"要闻\" href=\"../feed.xml\">"
       "<link rel=\"alternate\" type=\"application/atom+xml\" "
       "href=\"/atom.xml\"></head><body>站点</body></html>",
       "text/html; charset=utf-8");
  page("/plain/", "<html><body>站点</body></html>", "text/html; charset=utf-8");
  server.Start();
}

}  // namespace

// Each test builds its own harness and compares complete lists of rows, so nothing stored by one
// test may show up in the next. A slot ending in _data supplies the rows for the test of the same
// name.
class NewChannelDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void modesSetCaptionsAndControls();
  void duplicatesAreRefusedPerDirectory();
  void emptyNameAsksForTheFeedTitle_data();
  void emptyNameAsksForTheFeedTitle();
  void aPageOffersTheFeedsItAnnounces_data();
  void aPageOffersTheFeedsItAnnounces();
  void titleFetchCanBeCancelled();
  void newDirectoryIdsNeverReuseANamedId();
  void onlyALeafDirectoryMayBeDeleted();
  void aDirectoryThatGainsASubdirectoryCannotBeDeleted();
  void eachModeGivesEveryControlItsOwnLetter();
  void textsThatCannotBeStoredAreRefusedInChinese();
  void clearAllAsksThenEmptiesTheTables();
  void commandsOpenTheDialogInItsMode();
};

void NewChannelDlgTest::modesSetCaptionsAndControls() {
  CUiHarness h;
  QVERIFY(StartWithWorldChannel(h));
  Dialog d(h, CNewChannelDlg::kChannelMode);
  QCOMPARE(d.dlg.windowTitle(), QString("新建..."));
  QCOMPARE(d.Find<QLineEdit>("address")->text(), QString("http://"));
  // The preset is selected, so the first key typed replaces it.
  QCOMPARE(d.Find<QLineEdit>("address")->selectedText(), QString("http://"));
  QCOMPARE(d.dlg.focusWidget(), d.Find<QLineEdit>("address"));
  QVERIFY(!d.Find<QComboBox>("directoryList")->isVisible());
  QVERIFY(d.Node("世界新闻") != nullptr);  // channels show in channel mode
  QCOMPARE(d.Node("世界新闻")->parent()->text(0), QString("国际"));

  struct Expected {
    int index;
    QString header, ok, button3, parentLabel;
    bool nameEnabled, tipShown, button3Enabled, channelShown, okEnabled;  // OK follows the address
  };
  const Expected modes[] = {
      {1, " 新目录", "新建目录(&A)", "删除当前目录(&D)", "父目录(&F):", false, false, false, false, false},
      {0, " 新频道", "订阅频道(&A)", "清除所有频道(&L)", "所属目录(&T):", true, true, true, true, true},
  };
  for (const Expected& mode : modes) {
    d.Find<QComboBox>("itemType")->setCurrentIndex(mode.index);
    QCOMPARE(d.Find<QLabel>("header")->text(), mode.header);
    QCOMPARE(d.Find<QPushButton>("ok")->text(), mode.ok);
    QCOMPARE(d.Find<QPushButton>("button3")->text(), mode.button3);
    QCOMPARE(d.Find<QLineEdit>("name")->isEnabled(), mode.nameEnabled);
    QCOMPARE(d.Find<QLabel>("tip")->isVisible(), mode.tipShown);
    QCOMPARE(d.Find<QPushButton>("button3")->isEnabled(), mode.button3Enabled);
    QCOMPARE(d.Node("世界新闻") != nullptr, mode.channelShown);
    QCOMPARE(d.Find<QPushButton>("ok")->isEnabled(), mode.okEnabled);
  }
  // OK follows the trimmed address.
  d.Type("address", "   ");
  QVERIFY(!d.Find<QPushButton>("ok")->isEnabled());
  d.Type("address", " x ");
  QVERIFY(d.Find<QPushButton>("ok")->isEnabled());
}

void NewChannelDlgTest::duplicatesAreRefusedPerDirectory() {
  CUiHarness h;
  QVERIFY(StartWithWorldChannel(h));
  Dialog d(h, CNewChannelDlg::kChannelMode);
  struct Case {
    const char* directory;
    std::string url;
    QString name;
    bool accepted;
  };
  // The cases build on each other. The second is refused and stores nothing, so its address is
  // still free for the fourth. The number of channels goes from 1 to 2, 2, 2 and 3.
  const Case cases[] = {
      {"我的新闻", kWorld, "世界", true},                           // same address, other directory
      {"国际", "http://127.0.0.1:9/other.xml", "世界新闻", false},  // same name, same directory
      {"国际", kWorld, "别名", false},                              // same address, same directory
      {"我的新闻", "http://127.0.0.1:9/other.xml", "世界新闻", true},
  };
  int expected = 1;
  for (const Case& c : cases) {
    // 我的新闻 is the tree's top level, not a stored directory; channels put there get the directory
    // id 00000000.
    QVERIFY(d.Select(c.directory));
    QCOMPARE(d.Find<QLineEdit>("directoryName")->text(), QString(c.directory));
    d.Type("address", QString::fromStdString(c.url));
    d.Type("name", c.name);
    // The answer must be ready before the click, because the message box appears while the click
    // is being handled.
    CMessageBox::SetNextAnswer(QMessageBox::Ok);
    d.Ok();
    if (c.accepted) {
      ++expected;
      QCOMPARE(d.Find<QLineEdit>("address")->text(), QString("http://"));
      QVERIFY(d.Find<QLineEdit>("name")->text().isEmpty());
      // Takes back the prepared answer, which an accepted channel may have left unused, so that it
      // cannot answer a later box.
      CMessageBox::SetNextAnswer(QMessageBox::NoButton);
    } else {
      // A repeated name and a repeated address give the same message.
      QCOMPARE(CMessageBox::LastText(), QString("相同名称或描述的频道已存在，请重新编辑。"));
      QCOMPARE(d.Find<QLineEdit>("name")->text(), c.name);  // kept for editing
    }
    QCOMPARE(Dialog::Channels(h).size(), expected);
    // The target stays selected in the refilled tree.
    QCOMPARE(d.Find<QTreeWidget>("directoryTree")->currentItem()->text(0), QString(c.directory));
  }
  QCOMPARE(Dialog::Channels(h), QStringList({"世界新闻@00000001", "世界@00000000", "世界新闻@00000000"}));
  // The main tree has been reloaded.
  h.Settle();
  QVERIFY(TreeRow(h.Core().Views().channelTree, "世界") >= 0);
}

void NewChannelDlgTest::emptyNameAsksForTheFeedTitle_data() {
  QTest::addColumn<QString>("address");  // %1: the server
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("message");  // %1: the address
  QTest::addColumn<QStringList>("channels");
  const QString mustName = "\n必须输入频道名称。";
  // The served title has blanks around it; the question shows it trimmed, with the inner blank
  // kept.
  QTest::newRow("yes") << "%1/feed.xml" << int(QMessageBox::Yes) << "使用频道名称「环球 科技」吗？"
                       << QStringList({"环球 科技@00000000"});
  QTest::newRow("no") << "%1/feed.xml" << int(QMessageBox::No) << "使用频道名称「环球 科技」吗？"
                      << QStringList();
  // Why there is no title, then what the user must do.
  QTest::newRow("no title") << "%1/untitled.xml" << int(QMessageBox::Ok)
                            << "%1 的文档不是新闻源（没有频道标题）。" + mustName << QStringList();
  QTest::newRow("not found") << "%1/missing.xml" << int(QMessageBox::Ok)
                             << "无法读取 %1：服务器回答 HTTP 404 Not Found。" + mustName << QStringList();
  QTest::newRow("refused") << "http://127.0.0.1:9/feed.xml" << int(QMessageBox::Ok)
                           << "无法读取 %1：无法连接到 127.0.0.1:9。" + mustName << QStringList();
  QTest::newRow("not http") << "ftp://127.0.0.1/feed.xml" << int(QMessageBox::Ok)
                            << "无法读取 %1：不是 http 或 https 地址。" + mustName << QStringList();
}

void NewChannelDlgTest::emptyNameAsksForTheFeedTitle() {
  QFETCH(QString, address);
  QFETCH(int, answer);
  QFETCH(QString, message);
  QFETCH(QStringList, channels);
  LocalHttpServer server;
  Serve(server);
  CUiHarness h;
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kChannelMode);
  // Fills in the server's base address, whose port is known only once the server runs. The rows
  // for port 9 and ftp have no %1 and stay as they are.
  const QString url = address.arg(QString::fromStdString(server.Url("")));
  d.Type("address", url);
  CMessageBox::SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
  d.Ok();
  // The address replaces %1 in the error texts; the question about the title has none.
  QTRY_COMPARE(CMessageBox::LastText(), message.arg(url));
  QTRY_VERIFY(!d.dlg.Fetching());
  QCOMPARE(Dialog::Channels(h), channels);
  // After a channel is added the focus returns to the address for the next one; in the other rows
  // it goes to the name, which the user must supply.
  QCOMPARE(d.dlg.focusWidget(), d.Find<QLineEdit>(channels.isEmpty() ? "name" : "address"));
  // Answering No stores nothing but leaves the title in the name field as a starting point for
  // editing.
  if (answer == QMessageBox::No) QCOMPARE(d.Find<QLineEdit>("name")->text(), QString("环球 科技"));
  // The busy cursor of the fetch must be gone however the fetch ended.
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void NewChannelDlgTest::aPageOffersTheFeedsItAnnounces_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("choice");  // the chooser's row; -1: cancelled
  QTest::addColumn<QStringList>("offered");
  QTest::addColumn<QStringList>("channels");  // "name path"
  // A feed with a title is listed as title, two blanks and address, and one without as the address
  // alone. The last row, index 2 here, subscribes to the page itself.
  const QStringList offered{"要闻  %1/feed.xml", "%1/atom.xml", "不订阅新闻源，按门户网站订阅这个网页"};
  // With no name typed, the channel takes the title inside the feed, 环球 科技, and not 要闻, the title
  // the page gives its link.
  QTest::newRow("a feed, named after its title")
      << "/site/"
      << "" << 0 << offered << QStringList({"环球 科技 /feed.xml"});
  QTest::newRow("a feed, named by the user") << "/site/"
                                             << "我的" << 0 << offered << QStringList({"我的 /feed.xml"});
  QTest::newRow("the page as a portal") << "/site/"
                                        << "站点" << 2 << offered << QStringList({"站点 /site/"});
  QTest::newRow("cancelled") << "/site/"
                             << "站点" << -1 << offered << QStringList();
  // No chooser comes for this page, so the -1 is never used; the page is stored directly under the
  // typed name.
  QTest::newRow("a page without feeds") << "/plain/"
                                        << "站点" << -1 << QStringList() << QStringList({"站点 /plain/"});
}

void NewChannelDlgTest::aPageOffersTheFeedsItAnnounces() {
  QFETCH(QString, path);
  QFETCH(QString, name);
  QFETCH(int, choice);
  QFETCH(QStringList, offered);
  QFETCH(QStringList, channels);
  LocalHttpServer server;
  Serve(server);
  const QString base = QString::fromStdString(server.Url(""));
  CUiHarness h;
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kChannelMode);
  // Answers the chooser when it comes.
  QStringList rows;
  // The chooser appears while Ok() is still running, so the test cannot answer it in sequence. A
  // timer fires in whichever event loop is running then.
  QTimer chooserWatch;
  chooserWatch.setInterval(20);
  QObject::connect(&chooserWatch, &QTimer::timeout, [&] {
    // The dialog under test is modal too; the cast gives null for it, and the timer tries again 20
    // ms later.
    auto* chooser = qobject_cast<CFeedChoiceDlg*>(QApplication::activeModalWidget());
    if (chooser == nullptr) return;
    // Stopped before the key is sent, so the chooser is read and answered once.
    chooserWatch.stop();
    QListWidget* list = chooser->findChild<QListWidget*>("feeds");
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    if (choice >= 0) list->setCurrentRow(choice);
    QTest::keyClick(list, choice >= 0 ? Qt::Key_Return : Qt::Key_Escape);
  });
  if (!offered.isEmpty()) chooserWatch.start();
  // Yes is for the question about the feed's title, which comes only in the row without a name.
  CMessageBox::SetNextAnswer(QMessageBox::Yes);
  d.Type("address", base + path);
  d.Type("name", name);
  d.Ok();
  QTRY_VERIFY(!d.dlg.Fetching());
  // replaceInStrings changes the fetched list itself, putting the server's address in place of
  // each %1. Where no chooser is expected, both lists are empty.
  QCOMPARE(rows, offered.replaceInStrings("%1", base));
  QStringList subscribed;
  for (const QString& row : Dialog::Channels(h, true)) subscribed << row.section('@', 0, 0).replace(base, "");
  QCOMPARE(subscribed, channels);
  CMessageBox::SetNextAnswer(QMessageBox::NoButton);
}

void NewChannelDlgTest::titleFetchCanBeCancelled() {
  SilentServer server;
  CUiHarness h;
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kChannelMode);
  d.Type("address", QString::fromStdString(server.Url("/never.xml")));
  CMessageBox::SetNextAnswer(QMessageBox::NoButton);
  // The last text may come from an earlier test, so the check below compares with it instead of
  // expecting an empty one.
  const QString before = CMessageBox::LastText();
  // Ok() would wait for the fetch to end, and this server gives no answer.
  d.ClickOk();
  QVERIFY(d.dlg.Fetching());
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QVERIFY(!d.Find<QPushButton>("ok")->isEnabled());
  QVERIFY(d.Find<QPushButton>("cancel")->isEnabled());
  // Waits until the request has reached the server, so that Escape stops a connection already made
  // and not merely a planned one.
  QTRY_VERIFY(server.Connections() >= 1);
  QTest::keyClick(&d.dlg, Qt::Key_Escape);  // stops the fetch; the dialog stays
  QVERIFY(!d.dlg.Fetching());
  QVERIFY(d.dlg.isVisible());
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QVERIFY(d.Find<QPushButton>("ok")->isEnabled());
  QCOMPARE(CMessageBox::LastText(), before);  // nothing asked, nothing added
  QVERIFY(Dialog::Channels(h).isEmpty());
  QTest::keyClick(&d.dlg, Qt::Key_Escape);  // now it closes
  QVERIFY(!d.dlg.isVisible());
}

void NewChannelDlgTest::newDirectoryIdsNeverReuseANamedId() {
  CUiHarness h;
  // The only directory has id 7, so the next one gets 8: new ids follow the highest in use, and
  // the gaps from 1 to 6 are not filled.
  h.AddDirectory("七", 7);
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kDirectoryMode);
  QVERIFY(d.Node("世界新闻") == nullptr);
  QVERIFY(d.Select("我的新闻"));
  // In directory mode the address field takes the name of the new directory.
  d.Type("address", "八");
  d.Ok();
  QCOMPARE(Dialog::Directories(h), QStringList({"七@00000007", "八@00000008"}));
  QVERIFY(d.Find<QLineEdit>("address")->text().isEmpty());
  QCOMPARE(d.Find<QTreeWidget>("directoryTree")->currentItem()->text(0), QString("我的新闻"));
  // The same name under the same parent is refused; under another parent it is not.
  d.Type("address", "八");
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  d.Ok();
  QCOMPARE(CMessageBox::LastText(), QString("当前目录中相同名称的子目录已存在，请重新编辑。"));
  QVERIFY(d.Select("七"));
  // The refused name is still in the field, so only the parent has changed since the last try.
  d.Ok();
  QCOMPARE(Dialog::Directories(h).last(), QString("八@00000009"));
  // Directory 10 is gone but a channel still names it: the next id is 11.
  {
    // The guard ends with this block; the lock must be free again before Directories() takes it
    // below.
    CLockGuard guard(InsideOf(h.Core()).locks.database);
    QVERIFY(AddChannel(InsideOf(h.Core()).channels, InsideOf(h.Core()).locks.database, kWorld,
                       Utf8ToGb("孤儿"), "00000010"));
  }
  d.Type("address", "十一");
  d.Ok();
  // The highest directory is 9 but a channel names 10, so the new id is 11. With id 10, the new
  // directory would have taken in the orphaned channel.
  QCOMPARE(Dialog::Directories(h).last(), QString("十一@00000011"));
}

void NewChannelDlgTest::onlyALeafDirectoryMayBeDeleted() {
  CUiHarness h;
  h.AddDirectory("国际", 1);
  h.AddDirectory("亚洲", 2, 1);
  h.AddChannel(kWorld, "世界新闻", 2);
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kDirectoryMode);
  QPushButton* button3 = d.Find<QPushButton>("button3");
  QVERIFY(!button3->isEnabled());
  // The top level cannot be deleted, nor can 国际, which holds 亚洲. A channel inside does not count:
  // 亚洲 has one and may go. It comes last so that it is the one selected for the click below.
  const std::pair<const char*, bool> rows[] = {{"我的新闻", false}, {"国际", false}, {"亚洲", true}};
  for (const auto& [name, enabled] : rows) {
    QVERIFY(d.Select(name));
    QCOMPARE(button3->isEnabled(), enabled);
  }
  d.Button3();
  QCOMPARE(Dialog::Directories(h), QStringList({"国际@00000001"}));
  QCOMPARE(Dialog::Channels(h), QStringList({"世界新闻@00000002"}));  // keeps the id that is gone
  QVERIFY(d.Node("亚洲") == nullptr);
  // In channel mode the channel stands beside the top level.
  d.Find<QComboBox>("itemType")->setCurrentIndex(CNewChannelDlg::kChannelMode);
  QVERIFY(d.Node("世界新闻") != nullptr);
  // Its directory no longer exists, so the channel is shown as a root item of the tree and does
  // not vanish.
  QCOMPARE(d.Node("世界新闻")->parent(), nullptr);
  h.Settle();
  QVERIFY(TreeRow(h.Core().Views().channelTree, "亚洲") < 0);
}

void NewChannelDlgTest::aDirectoryThatGainsASubdirectoryCannotBeDeleted() {
  CUiHarness h;
  h.AddDirectory("国际", 1);
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kDirectoryMode);
  // The button and the field can be kept in variables, unlike tree nodes, since refilling the tree
  // does not replace them.
  QPushButton* button3 = d.Find<QPushButton>("button3");
  QLineEdit* parent = d.Find<QLineEdit>("directoryName");
  QVERIFY(d.Select("国际"));
  QVERIFY(button3->isEnabled());
  d.Type("address", "亚洲");
  d.Ok();
  QCOMPARE(Dialog::Directories(h), QStringList({"国际@00000001", "亚洲@00000002"}));
  QCOMPARE(d.Find<QTreeWidget>("directoryTree")->currentItem()->text(0), QString("国际"));
  // The same directory is selected as before, yet the button must change, because the directory
  // now has a child.
  QVERIFY(!button3->isEnabled());
  d.Button3();
  QCOMPARE(Dialog::Directories(h), QStringList({"国际@00000001", "亚洲@00000002"}));
  // The subdirectory goes; the label names what is selected now, not the directory gone.
  QVERIFY(d.Select("亚洲"));
  QCOMPARE(parent->text(), QString("亚洲"));
  d.Button3();
  QCOMPARE(Dialog::Directories(h), QStringList({"国际@00000001"}));
  // After a deletion the selection moves to the parent, which has become a leaf again and may be
  // deleted in turn.
  QCOMPARE(d.Find<QTreeWidget>("directoryTree")->currentItem()->text(0), QString("国际"));
  QCOMPARE(parent->text(), QString("国际"));
  QVERIFY(button3->isEnabled());
}

void NewChannelDlgTest::eachModeGivesEveryControlItsOwnLetter() {
  CUiHarness h;
  h.AddDirectory("国际", 1);
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kChannelMode);
  // Each mode is checked separately, since the captions change with it and a letter may serve
  // different controls in different modes.
  for (const int mode : {CNewChannelDlg::kChannelMode, CNewChannelDlg::kDirectoryMode}) {
    // Every control enabled that can be: a name typed, a directory without subdirectories chosen.
    d.Find<QComboBox>("itemType")->setCurrentIndex(mode);
    d.Type("address", "x");
    QVERIFY(d.Select("国际"));
    QVERIFY(d.Find<QPushButton>("ok")->isEnabled() && d.Find<QPushButton>("button3")->isEnabled());
    // The letters of the controls that take one now: buttons, and labels of their fields.
    QMap<QKeySequence, QStringList> owners;
    // Collects texts by their Alt letter: "新建目录(&A)" goes under Alt+A. Hidden and disabled
    // controls are left out, because their letters do not compete.
    const auto add = [&owners](const QWidget* widget, const QString& text) {
      const QKeySequence letter = QKeySequence::mnemonic(text);
      if (widget->isVisible() && widget->isEnabled() && !letter.isEmpty()) owners[letter] << text;
    };
    for (const QAbstractButton* button : d.dlg.findChildren<QAbstractButton*>()) add(button, button->text());
    for (const QLabel* label : d.dlg.findChildren<QLabel*>()) {
      // A label's letter moves the focus to its buddy, so it counts only if there is one and it is
      // enabled.
      if (label->buddy() != nullptr && label->buddy()->isEnabled()) add(label, label->text());
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
      // On failure the message lists the texts that share the letter.
      QVERIFY2(it.value().size() == 1, qPrintable(it.value().join(" / ")));
    }
  }
}

void NewChannelDlgTest::textsThatCannotBeStoredAreRefusedInChinese() {
  CUiHarness h;
  QVERIFY(h.Start());
  Dialog d(h, CNewChannelDlg::kChannelMode);
  // The limit is in stored bytes, not characters: 300 characters of two bytes each make 600, above
  // 511.
  const QString longName(300, QChar(0x4E2D));  // 600 bytes in GB2312
  d.Type("address", "http://127.0.0.1:9/a.xml");
  d.Type("name", longName);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  d.Ok();
  QCOMPARE(CMessageBox::LastText(), QString("名称超过 511 字节"));
  d.Find<QComboBox>("itemType")->setCurrentIndex(CNewChannelDlg::kDirectoryMode);
  d.Type("address", longName);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  d.Ok();
  QCOMPARE(CMessageBox::LastText(), QString("名称超过 511 字节"));
  // A refused text must leave no row behind in either table.
  QVERIFY(Dialog::Channels(h).isEmpty() && Dialog::Directories(h).isEmpty());
}

void NewChannelDlgTest::clearAllAsksThenEmptiesTheTables() {
  CUiHarness h;
  // A saved item of the channel, to show that clearing removes the news as well as the
  // subscriptions.
  h.AddItem("世界 1", "http://127.0.0.1:9/w1", kWorld);
  QVERIFY(StartWithWorldChannel(h));
  Dialog d(h, CNewChannelDlg::kChannelMode);
  CMessageBox::SetNextAnswer(QMessageBox::No);
  d.Button3();
  QCOMPARE(CMessageBox::LastText(), QString("确定要删除所有频道、目录和已保存的新闻吗？"));
  // After No, everything must still be there.
  QCOMPARE(Dialog::Channels(h).size(), 1);
  CMessageBox::SetNextAnswer(QMessageBox::Yes);
  d.Button3();
  QVERIFY(Dialog::Channels(h).isEmpty());
  QVERIFY(Dialog::Directories(h).isEmpty());
  // An empty flag shows that the item is no longer stored.
  QCOMPARE(h.ReadFlag("http://127.0.0.1:9/w1"), std::string());
  // The top level itself stays, with nothing below it.
  QCOMPARE(d.Find<QTreeWidget>("directoryTree")->topLevelItemCount(), 1);
  QCOMPARE(d.Find<QTreeWidget>("directoryTree")->topLevelItem(0)->childCount(), 0);
  h.Settle();
  QCOMPARE(h.Core().Views().channelTree.RowCount(), 0);
}

void NewChannelDlgTest::commandsOpenTheDialogInItsMode() {
  CUiHarness h;
  QVERIFY(h.Start());
  const std::pair<int, int> commands[] = {{ID_CHANNEL_NEW, CNewChannelDlg::kChannelMode},
                                          {ID_DIRECTORY_NEW, CNewChannelDlg::kDirectoryMode}};
  for (const auto& [id, mode] : commands) {
    // No mode has this value, so the comparison fails if the dialog did not come up.
    int seen = -1;
    // Queued before the command runs, because Execute() returns only when the modal dialog has
    // closed. The timer fires in the dialog's event loop, reads the mode and rejects the dialog to
    // let Execute() return.
    QTimer::singleShot(0, [&seen] {
      auto* dialog = qobject_cast<CNewChannelDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = dialog->CurrentMode();
      dialog->reject();
    });
    h.Frame().UpdateCommands();
    QVERIFY(h.Frame().Commands().Execute(id));
    QCOMPARE(seen, mode);
  }
}

// The .moc file is included below because a class with Q_OBJECT is defined in this source file and
// its generated code needs the full definition.
QUORLANE_UI_TEST_MAIN(NewChannelDlgTest)
#include "new_channel_dlg_test.moc"
