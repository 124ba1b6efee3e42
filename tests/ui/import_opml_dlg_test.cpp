// SPDX-License-Identifier: GPL-3.0-or-later
// Importing and exporting channel groups from the window: files, addresses on 127.0.0.1, a
// server that asks for a password, and the files other readers export.
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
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
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;

namespace {

const QString kWrongAddress = "输入的 OPML 文件名或 Internet 地址不正确。";

std::string Group(const std::string& head, const std::vector<std::pair<std::string, std::string>>& channels) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><opml version=\"1.0\"><head>" + head + "</head><body>";
  for (const auto& [name, url] : channels) {
    document += "<outline text=\"" + name + "\" type=\"rss\" xmlUrl=\"" + url + "\"/>";
  }
  return document + "</body></opml>";
}

std::string WriteFile(CUiHarness& h, const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = h.Folder() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// The group row's text and the channel rows, "name" or "name ✓" when ticked.
QStringList Rows(CImportOpmlDlg& dialog) {
  QStringList rows;
  const QTreeWidget* list = dialog.findChild<QTreeWidget*>("channels");
  const QTreeWidgetItem* top = list->topLevelItem(0);
  if (top == nullptr) return rows;
  rows << top->text(0);
  for (int i = 0; i < top->childCount(); ++i) {
    rows << top->child(i)->text(0) + (top->child(i)->checkState(0) == Qt::Checked ? " ✓" : "");
  }
  return rows;
}

void Tick(CImportOpmlDlg& dialog, int row) {
  dialog.findChild<QTreeWidget*>("channels")->topLevelItem(0)->child(row)->setCheckState(0, Qt::Checked);
}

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

// Opens the import dialog on place and waits for its load.
struct Import {
  Import(CUiHarness& h, const std::string& place)
      : dialog(h.Core(), QString::fromStdString(place), &h.Frame()) {
    dialog.show();
  }
  bool Loaded() {
    return QTest::qWaitFor([this] { return !dialog.Loading(); }, 30000);
  }
  CImportOpmlDlg dialog;
};

// Answers the password prompt when it comes: a name and password, or a cancel when empty.
void AnswerPrompt(const QString& name, const QString& password, bool* asked) {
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

class ImportOpmlDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void fileListsUntickedRowsAndSubscribesTheTicked();
  void keysTickRowsAndEnterSubscribes();
  void addressWithoutTitleNamesTheGroup();
  void refusedNamesComeInOneMessage();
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
  Tick(i.dialog, 1);
  Tick(i.dialog, 2);
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
  QVERIFY(!i.dialog.isVisible());
  QCOMPARE(Subscribed(h), QStringList({"乙 http://127.0.0.1:9/b.xml", "丙 http://127.0.0.1:9/c.xml"}));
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
  const QDeadlineTimer deadline(30000);
  while (dialog.Loading() && !deadline.hasExpired()) {
    QCoreApplication::sendPostedEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QVERIFY(!dialog.Loading());
  QApplication::setActiveWindow(&dialog);
  QWidget* list = dialog.findChild<QTreeWidget*>("channels");
  QTRY_COMPARE(QApplication::focusWidget(), list);
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}) {
    QTest::keyClick(list, key);
  }
  QCOMPARE(Rows(dialog), QStringList({"组", "甲 ✓", "乙", "丙 ✓"}));
  QTest::keyClick(list, Qt::Key_Return);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(Subscribed(h), QStringList({"甲 http://127.0.0.1:9/a.xml", "丙 http://127.0.0.1:9/c.xml"}));
}

void ImportOpmlDlgTest::addressWithoutTitleNamesTheGroup() {
  LocalHttpServer server;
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
  h.AddChannel("http://127.0.0.1:9/a.xml", "旧甲");
  h.AddChannel("http://127.0.0.1:9/old.xml", "乙");
  QVERIFY(h.Start());
  const std::string file = WriteFile(h, "group.opml",
                                     Group("<title>组</title>", {{"甲", "http://127.0.0.1:9/a.xml"},
                                                                 {"乙", "http://127.0.0.1:9/b.xml"},
                                                                 {"丙", "http://127.0.0.1:9/c.xml"}}));
  Import i(h, file);
  QVERIFY(i.Loaded());
  for (int row = 0; row < 3; ++row) Tick(i.dialog, row);
  CMessageBox::TakeTexts();
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
  QCOMPARE(CMessageBox::TakeTexts(),
           QStringList({"与「甲、乙」相同名称或描述的频道已存在，这些频道没有被再次订阅。"}));
  QCOMPARE(Subscribed(h).size(), 3);
  QVERIFY(Subscribed(h).contains("丙 http://127.0.0.1:9/c.xml"));
}

void ImportOpmlDlgTest::wrongPlacesAreReported_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("missing file") << "/nonexistent/group.opml";
  QTest::newRow("not opml") << "page.html";
  QTest::newRow("no channels") << "empty.opml";
  QTest::newRow("address not found") << "http://127.0.0.1:%1/missing.opml";
}

void ImportOpmlDlgTest::wrongPlacesAreReported() {
  QFETCH(QString, place);
  LocalHttpServer server;
  server.Start();
  CUiHarness h;
  QVERIFY(h.Start());
  WriteFile(h, "page.html", "<html><body><p>no group</p></body></html>");
  WriteFile(h, "empty.opml", Group("<title>空</title>", {}));
  std::string path = place.arg(server.Port()).toStdString();
  if (!place.startsWith('/') && !place.startsWith("http")) path = (h.Folder() / path).string();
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
  QTest::newRow("newsboat") << "newsboat.opml"
                            << QStringList({"newsboat - Exported Feeds", "世界新闻", "科技 & 数码", "博客"});
  QTest::newRow("rss guard") << "rssguard.opml"
                             << QStringList({"RSS Guard", "世界新闻", "科技 & 数码", "博客"});
}

void ImportOpmlDlgTest::otherReadersFilesListEveryChannel() {
  QFETCH(QString, file);
  QFETCH(QStringList, rows);
  CUiHarness h;
  QVERIFY(h.Start());
  Import i(h, QUORLANE_TEST_DATA "/" + file.toStdString());
  QVERIFY(i.Loaded());
  QCOMPARE(Rows(i.dialog), rows);
  for (int row = 0; row < 3; ++row) Tick(i.dialog, row);
  QTest::mouseClick(i.dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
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
  AnswerPrompt(name, password, &asked);
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  CMessageBox::TakeTexts();
  Import i(h, server.Url("/private.opml"));
  QVERIFY(i.Loaded());
  QVERIFY(asked);
  QCOMPARE(Rows(i.dialog), listed ? QStringList({"私人", "甲"}) : QStringList());
  QCOMPARE(CMessageBox::TakeTexts(), listed ? QStringList() : QStringList({kWrongAddress}));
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
      QMetaObject::invokeMethod(files, "accept");
    });
  };
  QString offered;
  answer(false, &offered);
  h.Frame().UpdateCommands();
  QVERIFY(h.Frame().Commands().Execute(ID_OPML_EXPORT));
  QCOMPARE(offered, QString("Quorlane.opml 频道组文件 (*.xml *.opml)"));
  QVERIFY(!QFile::exists(path));

  answer(true, &offered);
  QVERIFY(h.Frame().Commands().Execute(ID_OPML_EXPORT));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(),
           QByteArray("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<opml>\r\n    <head>\r\n"
                      "        <title>Quorlane \xC6\xB5\xB5\xC0\xD7\xE9</title>\r\n    </head>\r\n"
                      "    <body>\r\n    </body>\r\n</opml>"));
}

QUORLANE_UI_TEST_MAIN(ImportOpmlDlgTest)
#include "import_opml_dlg_test.moc"
