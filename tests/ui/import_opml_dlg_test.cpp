// SPDX-License-Identifier: GPL-3.0-or-later
// Importing and exporting channel groups from the window: files, addresses on 127.0.0.1, a
// server that asks for a password, and the files other readers export.
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <thread>

#include "base/codepage.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/http_server.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/credentials_dlg.h"
#include "ui/dialogs/import_opml_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CellText;
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;

namespace {

// The one text expected for a missing file, a page that is not OPML, a group without channels, an
// address the server does not know, and a login that was refused or cancelled. The tests compare
// the whole text, so rewording it in the dialog means changing it here.
const QString kWrongAddress = "输入的 OPML 文件名或 Internet 地址不正确。";

// Builds a flat group without folders. The head, names and addresses go in as raw markup,
// unescaped, so a caller must not pass a bare ampersand, angle bracket or quote. An empty head
// gives a group without a title, and an empty channel list gives a well-formed document with
// nothing to subscribe to; tests below use both.
std::string Group(const std::string& head, const std::vector<std::pair<std::string, std::string>>& channels) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head>" + head + "</head><body>";
  for (const auto& [name, url] : channels) {
    document += "<outline text=\"" + name + "\" type=\"rss\" xmlUrl=\"" + url + "\"/>";
  }
  return document + "</body></opml>";
}

// Writes the bytes unchanged into the harness's folder and returns the full path for the dialog.
// The stream is a temporary that closes at the end of its statement, so the file is complete
// before the path is handed out.
std::string WriteFile(CUiHarness& h, const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = h.Folder() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// Every row below the group's, each indented two spaces a folder deep: "name", or "name ✓"
// when ticked, "name ◐" when partly; the group row's text first.
void AddRows(const QTreeWidgetItem* parent, const QString& indent, QStringList& rows) {
  for (int i = 0; i < parent->childCount(); ++i) {
    const QTreeWidgetItem* row = parent->child(i);
    const Qt::CheckState state = row->checkState(0);
    // An unticked row gets no mark at all, so a plain name in an expected list also asserts that
    // the row is not ticked.
    rows << indent + row->text(0) + (state == Qt::Checked ? " ✓" : state == Qt::PartiallyChecked ? " ◐" : "");
    AddRows(row, indent + "  ", rows);
  }
}
// Flattens the dialog's tree into lines that can be compared. A tree without a top row gives an
// empty list, which is how the failure tests see that nothing was loaded. The group row is added
// by its text alone, so its own tick is not compared.
QStringList Rows(CImportOpmlDlg& dialog) {
  QStringList rows;
  const QTreeWidget* list = dialog.findChild<QTreeWidget*>("channels");
  const QTreeWidgetItem* top = list->topLevelItem(0);
  if (top == nullptr) return rows;
  rows << top->text(0);
  AddRows(top, "", rows);
  return rows;
}

// Ticks the row of that text, wherever it stands.
void Tick(CImportOpmlDlg& dialog, const QString& text) {
  // The recursive match reaches channels inside folders; without it only the group row would be
  // searched.
  const QList<QTreeWidgetItem*> found =
      dialog.findChild<QTreeWidget*>("channels")->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  // A name that is missing or comes twice fails the test here. The macro returns from this helper
  // only, so it also keeps the next line from indexing an empty list, while the calling test runs
  // on.
  QCOMPARE(found.size(), 1);
  found[0]->setCheckState(0, Qt::Checked);
}

// Reads the subscriptions from the channel table rather than from the window, as "name address" in
// the order the table gives them. The database lock is held until the function returns. Names are
// stored in the GB code page and are converted for the comparison; addresses are taken as they
// are.
QStringList Subscribed(CUiHarness& h) {
  QStringList rows;
  CLockGuard guard(InsideOf(h.Core()).locks.database);
  std::vector<ChannelRow> read;
  SelectChannels(guard, InsideOf(h.Core()).channels, read);
  for (const ChannelRow& row : read) {
    rows << QString::fromStdString(GbToUtf8(row.desc) + " " + row.url);
  }
  return rows;
}

// The names of the main tree's rows, each indented two spaces a directory deep.
QStringList TreeNames(CUiHarness& h) {
  const CReportModel& tree = h.Core().Views().channelTree;
  QStringList names;
  for (int row = 0; row < tree.RowCount(); ++row) {
    QString indent;
    // Climbs from the row to its topmost ancestor, where Parent gives a negative number, and adds
    // two spaces a step. A channel in 国际 inside 新闻 takes two steps and so gets four spaces.
    for (int above = tree.Parent(row); above >= 0; above = tree.Parent(above)) indent += "  ";
    names << indent + CellText(tree, row, 0);
  }
  return names;
}

// Opens the import dialog on place and waits for its load.
struct Import {
  Import(CUiHarness& h, const std::string& place)
      : dialog(h.Core(), QString::fromStdString(place), &h.Frame()) {
    dialog.show();
  }
  // Runs the event loop until the load ends, or gives false after 30 seconds. Timers set
  // beforehand, such as the one in AnswerPrompt, fire during this wait.
  bool Loaded() {
    return QTest::qWaitFor([this] { return !dialog.Loading(); }, 30000);
  }
  // A plain member whose Qt parent is the main window. An Import must therefore be declared after
  // its harness, so that it is destroyed first; otherwise the window would delete a child that was
  // not made with new.
  CImportOpmlDlg dialog;
};

// Answers the password prompt when it comes: a name and password, or a cancel when empty.
void AnswerPrompt(const QString& name, const QString& password, bool* asked) {
  // Returns at once and looks for the prompt 20 ms later, setting a new timer until the active
  // modal window is the credentials dialog. It must be called before the load that raises the
  // prompt. The strings are copied into the timer's function, but asked is a bare pointer and has
  // to outlive the prompt. It answers one prompt and then stops.
  QTimer::singleShot(20, [=] {
    auto* prompt = qobject_cast<CCredentialsDlg*>(QApplication::activeModalWidget());
    if (prompt == nullptr) {
      AnswerPrompt(name, password, asked);
      return;
    }
    *asked = true;
    QLineEdit* secret = prompt->findChild<QLineEdit*>("password");
    if (secret->echoMode() != QLineEdit::Password) return;  // unmasked: left open, the test fails
    if (name.isEmpty()) {
      prompt->reject();
      return;
    }
    prompt->findChild<QLineEdit*>("userName")->setText(name);
    secret->setText(password);
    prompt->accept();
  });
}

}  // namespace

// Each test builds its own harness, so the subscriptions of one do not reach the next; CMessageBox
// is called without an object and is shared by them. That is why a test sets the next answer
// before the action that raises a box, and empties the recorded texts before it compares them. A
// slot ending in _data feeds the slot of the same name, which runs once for each of its rows.
class ImportOpmlDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void fileListsUntickedRowsAndSubscribesTheTicked();
  void keysTickRowsAndEnterSubscribes();
  void addressWithoutTitleNamesTheGroup();
  void refusedNamesComeInOneMessage();
  void foldersBecomeDirectoriesAndTickTheirChannels();
  void wrongPlacesAreReported_data();
  void wrongPlacesAreReported();
  void otherReadersFilesListEveryChannel_data();
  void otherReadersFilesListEveryChannel();
  void passwordPromptAnswersTheServer_data();
  void passwordPromptAnswersTheServer();
  void exportWritesTheGroupUnlessCancelled();
};

void ImportOpmlDlgTest::fileListsUntickedRowsAndSubscribesTheTicked() {
  CUiHarness h;
  QVERIFY(h.Start());
  // Five entries, of which three can be listed. 乙 has spaces around its name and address, which
  // must be trimmed. The nameless entry and the one with a 512-byte name are left out, but only
  // the long one is counted in the message below, which says one was skipped.
  const std::string file =
      WriteFile(h, "group.opml",
                Group("<title>我的频道组</title>", {{"甲", "http://127.0.0.1:9/a.xml"},
                                                    {" 乙 ", " http://127.0.0.1:9/b.xml "},
                                                    {"丙", "http://127.0.0.1:9/c.xml"},
                                                    {"", "http://127.0.0.1:9/nameless.xml"},
                                                    {std::string(512, 'x'), "http://127.0.0.1:9/long.xml"}}));
  Import i(h, file);
  QVERIFY(i.Loaded());
  QCOMPARE(i.dialog.windowTitle(), QString("订阅频道组"));
  QCOMPARE(Rows(i.dialog), QStringList({"我的频道组", "甲", "乙", "丙"}));
  Tick(i.dialog, "乙");
  Tick(i.dialog, "丙");
  // Both calls come before the click, because the summary box is raised while the click is being
  // handled: the answer has to be waiting, and the record has to be empty so that it holds this
  // box alone.
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  CMessageBox::TakeTexts();
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
  QVERIFY(!i.dialog.isVisible());
  // 甲 was listed but not ticked, so it must not appear; 乙 is stored without the spaces it had in
  // the file.
  QCOMPARE(Subscribed(h), QStringList({"乙 http://127.0.0.1:9/b.xml", "丙 http://127.0.0.1:9/c.xml"}));
  // The one with too long a name was not listed, and is counted.
  QCOMPARE(CMessageBox::TakeTexts(),
           QStringList(
               {"已订阅 2 个频道。\n跳过 1 个不能订阅的条目：不是 http 或 https 频道，或名称、地址太长。"}));
  h.Settle();
  QCOMPARE(h.Core().Views().channelTree.RowCount(), 2);  // the main tree has them
}

void ImportOpmlDlgTest::keysTickRowsAndEnterSubscribes() {
  CUiHarness h;
  QVERIFY(h.Start());
  const std::string file = WriteFile(h, "group.opml",
                                     Group("<title>组</title>", {{"甲", "http://127.0.0.1:9/a.xml"},
                                                                 {"乙", "http://127.0.0.1:9/b.xml"},
                                                                 {"丙", "http://127.0.0.1:9/c.xml"}}));
  // Shown while the list loads, and made active by the window system only after the list has
  // come: until then the program's own queued work runs, the window system's waits.
  CImportOpmlDlg dialog(h.Core(), QString::fromStdString(file), &h.Frame());
  dialog.show();
  // Bounds the loop, so that a load that never ends fails the check after it instead of hanging
  // the run.
  const QDeadlineTimer deadline(30000);
  while (dialog.Loading() && !deadline.hasExpired()) {
    QCoreApplication::sendPostedEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QVERIFY(!dialog.Loading());
  // The activation that was held back comes only now, with the rows already there. The focus must
  // land on the list by itself, since the keys below are meant for a user who has not clicked
  // anything.
  QApplication::setActiveWindow(&dialog);
  QWidget* list = dialog.findChild<QTreeWidget*>("channels");
  QTRY_COMPARE(QApplication::focusWidget(), list);
  // Starting on the group row, the first Down reaches 甲 and Space ticks it; two more Downs pass 乙
  // and reach 丙, and Space ticks that.
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}) {
    QTest::keyClick(list, key);
  }
  QCOMPARE(Rows(dialog), QStringList({"组", "甲 ✓", "乙", "丙 ✓"}));
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  // Enter is sent to the list, not to a button, and must still accept the dialog.
  QTest::keyClick(list, Qt::Key_Return);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(Subscribed(h), QStringList({"甲 http://127.0.0.1:9/a.xml", "丙 http://127.0.0.1:9/c.xml"}));
}

void ImportOpmlDlgTest::addressWithoutTitleNamesTheGroup() {
  LocalHttpServer server;
  // The group is served without a title, so the dialog has to fall back on the address it was
  // loaded from for the name of the top row.
  server.Get("/group.opml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(Group("", {{"甲", "http://127.0.0.1:9/a.xml"}}), "text/xml");
  });
  server.Start();
  CUiHarness h;
  QVERIFY(h.Start());
  Import i(h, server.Url("/group.opml"));
  QVERIFY(i.Loaded());
  QCOMPARE(Rows(i.dialog), QStringList({QString::fromStdString(server.Url("/group.opml")), "甲"}));
  QTest::keyClick(&i.dialog, Qt::Key_Escape);  // cancel subscribes nothing
  QVERIFY(Subscribed(h).isEmpty());
}

void ImportOpmlDlgTest::refusedNamesComeInOneMessage() {
  CUiHarness h;
  // Each stored channel clashes with the file in one field only: 旧甲 has the address of 甲 under
  // another name, and 乙 has the same name at another address. Both kinds must be refused, which
  // leaves 丙 as the one new channel.
  h.AddChannel("http://127.0.0.1:9/a.xml", "旧甲");
  h.AddChannel("http://127.0.0.1:9/old.xml", "乙");
  QVERIFY(h.Start());
  const std::string file = WriteFile(h, "group.opml",
                                     Group("<title>组</title>", {{"甲", "http://127.0.0.1:9/a.xml"},
                                                                 {"乙", "http://127.0.0.1:9/b.xml"},
                                                                 {"丙", "http://127.0.0.1:9/c.xml"}}));
  Import i(h, file);
  QVERIFY(i.Loaded());
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("selectAll"), Qt::LeftButton);
  CMessageBox::TakeTexts();
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
  // Comparing the whole record shows that the two refusals share a single box with the count of
  // successes, rather than raising one box each.
  QCOMPARE(
      CMessageBox::TakeTexts(),
      QStringList({"已订阅 1 个频道。\n与「甲、乙」相同名称或描述的频道已存在，这些频道没有被再次订阅。"}));
  QCOMPARE(Subscribed(h).size(), 3);
  QVERIFY(Subscribed(h).contains("丙 http://127.0.0.1:9/c.xml"));
}

void ImportOpmlDlgTest::foldersBecomeDirectoriesAndTickTheirChannels() {
  CUiHarness h;
  // This directory is there before the import, so of the two folders in the file only 国际 has to be
  // created.
  h.AddDirectory("新闻", 1);
  QVERIFY(h.Start());
  // Written out by hand because Group cannot nest. 新闻 comes twice at the top level, with 国际 inside
  // the first one, and the last entry has a script command in place of an http address.
  const std::string file = WriteFile(
      h, "group.opml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"2.0\"><head><title>组</title></head><body>"
      "<outline text=\"新闻\"><outline text=\"甲\" xmlUrl=\"http://127.0.0.1:9/a.xml\"/>"
      "<outline text=\"国际\"><outline text=\"乙\" xmlUrl=\"http://127.0.0.1:9/b.xml\"/>"
      "<outline text=\"丙\" xmlUrl=\"http://127.0.0.1:9/c.xml\"/></outline></outline>"
      "<outline text=\"丁\" xmlUrl=\"http://127.0.0.1:9/d.xml\"/>"
      "<outline text=\"新闻\"><outline text=\"戊\" xmlUrl=\"http://127.0.0.1:9/e.xml\"/></outline>"
      "<outline text=\"脚本\" xmlUrl=\"|~/fetch.py\"/></body></opml>");
  Import i(h, file);
  QVERIFY(i.Loaded());
  // A folder that comes twice is one row; the script is not listed, and said so.
  QCOMPARE(Rows(i.dialog), QStringList({"组", "新闻", "  甲", "  国际", "    乙", "    丙", "  戊", "丁"}));
  QVERIFY(i.dialog.findChild<QLabel*>("skipped")->isVisibleTo(&i.dialog));
  QVERIFY(i.dialog.findChild<QLabel*>("skipped")->text().startsWith("1 个条目"));
  // A folder's box ticks its channels and shows whether all or some of them are ticked.
  Tick(i.dialog, "国际");
  QCOMPARE(Rows(i.dialog),
           QStringList({"组", "新闻 ◐", "  甲", "  国际 ✓", "    乙 ✓", "    丙 ✓", "  戊", "丁"}));
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("selectAll"), Qt::LeftButton);
  QCOMPARE(Rows(i.dialog),
           QStringList({"组", "新闻 ✓", "  甲 ✓", "  国际 ✓", "    乙 ✓", "    丙 ✓", "  戊 ✓", "丁 ✓"}));
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("selectNone"), Qt::LeftButton);
  QCOMPARE(Rows(i.dialog), QStringList({"组", "新闻", "  甲", "  国际", "    乙", "    丙", "  戊", "丁"}));
  // Ticks the channels one by one and leaves the folders to follow from them. Five channels are
  // subscribed and one directory is counted as new, since 新闻 existed already.
  for (const char* name : {"甲", "乙", "丙", "丁", "戊"}) Tick(i.dialog, name);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  CMessageBox::TakeTexts();
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
  QCOMPARE(CMessageBox::TakeTexts(),
           QStringList({"已订阅 5 个频道，新建 1 个目录。\n跳过 1 个不能订阅的条目：不是 http 或 https "
                        "频道，或名称、地址太长。"}));
  // The main tree shows the folders as directories, the one there before taken again.
  h.Settle();
  // The order differs from the dialog's: within 新闻 the directory 国际 comes before the channel 甲,
  // though the file names 甲 first. 戊, from the second 新闻, joins the same directory.
  QCOMPARE(TreeNames(h), QStringList({"新闻", "  国际", "    乙", "    丙", "  甲", "  戊", "丁"}));
}

void ImportOpmlDlgTest::wrongPlacesAreReported_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("missing file") << "/nonexistent/group.opml";
  QTest::newRow("not opml") << "page.html";
  QTest::newRow("no channels") << "empty.opml";
  // The %1 takes the port of the test's own server, which is known only once it has started.
  QTest::newRow("address not found") << "http://127.0.0.1:%1/missing.opml";
}

void ImportOpmlDlgTest::wrongPlacesAreReported() {
  QFETCH(QString, place);
  // No route is added, so the server answers any address with not found.
  LocalHttpServer server;
  server.Start();
  CUiHarness h;
  QVERIFY(h.Start());
  WriteFile(h, "page.html", "<html><body><p>no group</p></body></html>");
  WriteFile(h, "empty.opml", Group("<title>空</title>", {}));
  std::string path = place.arg(server.Port()).toStdString();
  // Bare file names are placed in the harness's folder, so page.html becomes a full path there;
  // the absolute path and the http address are used as they stand.
  if (!place.startsWith('/') && !place.startsWith("http")) path = (h.Folder() / path).string();
  // Set before the dialog opens, because the error box comes up during the load.
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  Import i(h, path);
  QVERIFY(i.Loaded());
  QCOMPARE(CMessageBox::LastText(), kWrongAddress);
  QVERIFY(Rows(i.dialog).isEmpty());
  QVERIFY(i.dialog.findChild<QPushButton*>("ok")->isEnabled());
}

void ImportOpmlDlgTest::otherReadersFilesListEveryChannel_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("rows");
  // Both files hold the same three channels, one flat and one with a folder. The expected names
  // carry a plain ampersand, so the escaped form in the XML must have been decoded.
  QTest::newRow("newsboat") << "newsboat.opml"
                            << QStringList({"newsboat - Exported Feeds", "世界新闻", "科技 & 数码", "博客"});
  QTest::newRow("rss guard") << "rssguard.opml"
                             << QStringList({"RSS Guard", "新闻", "  世界新闻", "  科技 & 数码", "博客"});
}

void ImportOpmlDlgTest::otherReadersFilesListEveryChannel() {
  QFETCH(QString, file);
  QFETCH(QStringList, rows);
  CUiHarness h;
  QVERIFY(h.Start());
  Import i(h, QUORLANE_TEST_DATA "/" + file.toStdString());
  QVERIFY(i.Loaded());
  QCOMPARE(Rows(i.dialog), rows);
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("selectAll"), Qt::LeftButton);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
  // Three in both cases: the folder row that the second file adds is not a channel.
  QCOMPARE(Subscribed(h).size(), 3);
  QVERIFY(Subscribed(h).contains("科技 & 数码 http://127.0.0.1:9/tech.xml"));
}

void ImportOpmlDlgTest::passwordPromptAnswersTheServer_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("listed");
  QTest::newRow("right") << "reader"
                         << "秘密 pass" << true;
  QTest::newRow("wrong") << "reader"
                         << "guess" << false;
  QTest::newRow("cancel") << ""
                          << "" << false;
}

void ImportOpmlDlgTest::passwordPromptAnswersTheServer() {
  QFETCH(QString, name);
  QFETCH(QString, password);
  QFETCH(bool, listed);
  LocalHttpServer server;
  // Challenges every request that lacks exactly this login. The first request is sent without one,
  // and its 401 is what brings up the prompt. The password has Chinese letters and a space, so the
  // right row passes only if it is encoded as UTF-8.
  server.Get("/private.opml", [](const httplib::Request& request, httplib::Response& response) {
    // "reader:秘密 pass" in UTF-8, base64.
    if (request.get_header_value("Authorization") != "Basic cmVhZGVyOuenmOWvhiBwYXNz") {
      response.status = 401;
      response.set_header("WWW-Authenticate", "Basic realm=\"group\"");
      return;
    }
    response.set_content(Group("<title>私人</title>", {{"甲", "http://127.0.0.1:9/a.xml"}}), "text/xml");
  });
  server.Start();
  CUiHarness h;
  QVERIFY(h.Start());
  bool asked = false;
  // Scheduled before the dialog exists, since the prompt opens while Loaded is still waiting.
  AnswerPrompt(name, password, &asked);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  CMessageBox::TakeTexts();
  Import i(h, server.Url("/private.opml"));
  QVERIFY(i.Loaded());
  QVERIFY(asked);
  QCOMPARE(Rows(i.dialog), listed ? QStringList({"私人", "甲"}) : QStringList());
  QCOMPARE(CMessageBox::TakeTexts(), listed ? QStringList() : QStringList({kWrongAddress}));
  // In the right case no box came up, so the answer set above was not used; this clears it before
  // the next test, which would otherwise inherit it.
  CMessageBox::SetNextAnswer(QMessageBox::NoButton);
  if (name.isEmpty()) QCOMPARE(server.Hits("/private.opml"), 1);  // a cancel sends nothing more
}

void ImportOpmlDlgTest::exportWritesTheGroupUnlessCancelled() {
  CUiHarness h;
  QVERIFY(h.Start());
  const QString path = QString::fromStdString((h.Folder() / "out.opml").string());
  // Answers the save dialog: checks what it offers, then saves to path or cancels.
  auto answer = [&path](bool save, QString* offered) {
    QTimer::singleShot(0, [=] {
      auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (files == nullptr) return;
      *offered = files->selectedFiles().value(0).section('/', -1) + " " + files->nameFilters().join(';');
      if (!save) {
        files->reject();
        return;
      }
      files->selectFile(path);
      // QFileDialog keeps accept protected, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(files, "accept");
    });
  };
  QString offered;
  // The cancelled export runs first, while the file does not exist yet, so that its absence proves
  // nothing was written.
  answer(false, &offered);
  h.Frame().UpdateCommands();
  QVERIFY(h.Frame().Commands().Execute(ID_OPML_EXPORT));
  QCOMPARE(offered, QString("Quorlane.opml 频道组文件 (*.xml *.opml)"));
  QVERIFY(!QFile::exists(path));

  answer(true, &offered);
  QVERIFY(h.Frame().Commands().Execute(ID_OPML_EXPORT));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Compared byte by byte, because the encoding and line ends are part of the format: the declared
  // code page is gb2312, lines end in CR LF, and none follows the closing tag. The title's Chinese
  // is given as escaped bytes, since this source is UTF-8. The harness has no channels, so the
  // body is empty.
  QCOMPARE(file.readAll(),
           QByteArray("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<opml>\r\n    <head>\r\n"
                      "        <title>Quorlane \xC6\xB5\xB5\xC0\xD7\xE9</title>\r\n    </head>\r\n"
                      "    <body>\r\n    </body>\r\n</opml>"));
}

QUORLANE_UI_TEST_MAIN(ImportOpmlDlgTest)
#include "import_opml_dlg_test.moc"
