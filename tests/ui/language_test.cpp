// SPDX-License-Identifier: GPL-3.0-or-later
// The interface's language throughout: Qt's own texts in Chinese, and the core's English
// messages told in Chinese where the window shows them.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/fetch_outcome.h"
#include "base/file_write.h"
#include "core/commands/channel_commands.h"
#include "qtsettings/qt_profile.h"
#include "store/store_failure.h"
#include "support/app_insides.h"
#include "support/temp_dir.h"
#include "ui/common/chinese_texts.h"
#include "ui/common/message_box.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;

namespace {

// Fills in all the details whatever the failure, so that each expected text also shows which of
// them the message uses: a timeout must mention the 30 seconds and leave out the 404 and the
// server.
FetchOutcome Outcome(FetchFailure failure) {
  FetchOutcome outcome;
  outcome.failure = failure;
  outcome.status = 404;
  outcome.statusText = "Not Found";
  outcome.server = "news.example:80";
  outcome.seconds = 30;
  outcome.detail = "Failure when receiving data from the peer";
  return outcome;
}

}  // namespace

// The tests look at two sources of text. The first three read what Qt and its web engine show on
// their own, and the rest check how messages made in English by the core come out in Chinese,
// first through ChineseText directly and then in the boxes a user would see.
class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxButtonsReadYesAndNo();
  void editMenusAndFileDialogsAreChinese();
  void webEngineSpeaksChinese();
  void coreMessagesAreToldInChinese_data();
  void coreMessagesAreToldInChinese();
  void aStoreThatCannotOpenIsToldInChinese_data();
  void aStoreThatCannotOpenIsToldInChinese();
  void aFailedExportIsToldInChinese();
};

void LanguageTest::messageBoxButtonsReadYesAndNo() {
  CUiHarness h;
  QVERIFY(h.Start());
  // With no answer preset, CMessageBox opens a real box, whose buttons can then be read.
  CMessageBox::SetNextAnswer(QMessageBox::NoButton);
  QStringList texts;
  // Fires inside the event loop of the box that AskYesNo opens below. It has to press a button
  // itself, or that call would not return; pressing No is what makes the result false.
  QTimer::singleShot(0, [&texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    for (const QAbstractButton* button : box->buttons()) texts << button->text();
    box->button(QMessageBox::No)->click();
  });
  QVERIFY(!CMessageBox::AskYesNo(&h.Frame(), QStringLiteral("确定吗？")));
  QCOMPARE(texts, QStringList({"是(&Y)", "否(&N)"}));
}

void LanguageTest::editMenusAndFileDialogsAreChinese() {
  CUiHarness h;
  QVERIFY(h.Start());
  QLineEdit edit;
  edit.setText("文字");
  edit.selectAll();
  // Qt leaves the deletion of this menu to the caller.
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    // The shortcut follows the caption after a tab, so cutting there leaves the caption alone to
    // compare.
    if (!action->isSeparator()) captions << action->text().section('\t', 0, 0);
  }
  QCOMPARE(captions.first(), QString("撤消(&U)"));
  QVERIFY2(captions.contains("复制(&C)") && captions.contains("粘贴(&P)"), qPrintable(captions.join(" ")));

  QFileDialog files(&h.Frame());
  // Makes Qt build the dialog from its own widgets; a dialog of the platform would have no button
  // box to find.
  files.setOption(QFileDialog::DontUseNativeDialog);
  QStringList buttons;
  for (const QAbstractButton* button : files.findChild<QDialogButtonBox*>()->buttons())
    buttons << button->text();
  QCOMPARE(buttons, QStringList({"打开(&O)", "取消"}));
}

void LanguageTest::webEngineSpeaksChinese() {
  CUiHarness h;
  QVERIFY(h.Start());
  QWebEnginePage page;
  QCOMPARE(page.action(QWebEnginePage::Copy)->text(), QString("复制"));
  QCOMPARE(page.action(QWebEnginePage::Back)->text(), QString("后退"));
  // The engine's own locale, which its built-in texts and the pages' preferred language follow.
  QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
  page.setHtml("<html><body></body></html>");
  QVERIFY(loaded.wait(30000));
  QString language;
  page.runJavaScript("navigator.language",
                     [&language](const QVariant& value) { language = value.toString(); });
  // The script's result arrives later through the event loop, so the test polls until the callback
  // has filled the string in.
  QTRY_VERIFY_WITH_TIMEOUT(!language.isEmpty(), 30000);
  QVERIFY2(language.startsWith("zh"), qPrintable(language));
}

// The English side is mostly produced by the core's own functions rather than typed in, so a
// message reworded there without its translation fails here.
void LanguageTest::coreMessagesAreToldInChinese_data() {
  QTest::addColumn<QString>("english");
  QTest::addColumn<QString>("chinese");
  const auto row = [](const char* name, const std::string& english, const char* chinese) {
    QTest::newRow(name) << QString::fromStdString(english) << QString(chinese);
  };
  // One byte over the limit: with the 511 named in the messages, 512 bytes. The results below are
  // dereferenced unchecked, so each text passed must be one that CheckChannelText refuses.
  const std::string longText(kLongestChannelText + 1, 'x');
  row("long name", *CheckChannelText("the name", longText), "名称超过 511 字节");
  row("long address", *CheckChannelText("the address", longText), "地址超过 511 字节");
  row("long title", *CheckChannelText("the channel title", longText), "频道标题超过 511 字节");
  row("control character", *CheckChannelText("the name", "a\tb"), "名称含有控制字符");

  const std::pair<FetchFailure, const char*> fetches[] = {
      {FetchFailure::kHttpStatus, "服务器回答 HTTP 404 Not Found"},
      {FetchFailure::kNotHttp, "不是 http 或 https 地址"},
      {FetchFailure::kCannotResolve, "找不到服务器 news.example:80"},
      {FetchFailure::kCannotConnect, "无法连接到 news.example:80"},
      {FetchFailure::kTimedOut, "30 秒后超时"},
      {FetchFailure::kCertificate, "news.example:80 的证书未能通过验证"},
      {FetchFailure::kTooManyRedirects, "重定向次数过多"},
      {FetchFailure::kRedirectFailed, "无法跟随重定向"},
      {FetchFailure::kBodyOverCap, "文档超过大小上限"},
      {FetchFailure::kHeaderTooLong, "响应头过长"},
      {FetchFailure::kAuthRefused, "服务器拒绝登录"},
      {FetchFailure::kTransfer, "传输失败：Failure when receiving data from the peer"},
  };
  for (const auto& [failure, chinese] : fetches) {
    const std::string english = DescribeFetchOutcome(Outcome(failure));
    row(english.c_str(), english, chinese);
  }
  // A server may send a status without a reason; the text must then end at the number.
  FetchOutcome noReason = Outcome(FetchFailure::kHttpStatus);
  noReason.statusText.clear();
  row("status without reason", DescribeFetchOutcome(noReason), "服务器回答 HTTP 404");

  // The store's causes; the engine's words after them stay as they are.
  const std::pair<int, const char*> stores[] = {
      {13, "磁盘已满："},         {8, "数据库无法写入："},
      {11, "数据库文件已损坏："}, {5, "数据库被其他程序锁定："},
      {1, "数据库操作失败："},
  };
  for (const auto& [code, cause] : stores) {
    const Ovalith::SQLException failure(code);
    const std::string english = DescribeStoreFailure(failure);
    // The expected text is the translated cause followed by the engine's own message unchanged, so
    // it is built from the same exception.
    QTest::newRow(english.c_str()) << QString::fromStdString(english)
                                   << QString(cause) + QString::fromStdString(failure.Message());
  }
  // The folder does not exist, so the write fails and its message carries the system's reason,
  // which stays in the system's wording.
  const std::string unwritable = WriteWholeFile("/nonexistent/group.opml", "x");
  row("unwritable file", unwritable,
      ("无法写入 /nonexistent/group.opml：" + QString::fromLocal8Bit(std::strerror(ENOENT)))
          .toStdString()
          .c_str());
  row("damaged settings, kept", DescribeDamagedSettings({"/d/Quorlane.ini", "/d/Quorlane.ini.damaged"}),
      "设置文件 /d/Quorlane.ini 已损坏，已另存为 /d/Quorlane.ini.damaged，设置已恢复为默认值");
  row("damaged settings, lost", DescribeDamagedSettings({"/d/Quorlane.ini", ""}),
      "设置文件 /d/Quorlane.ini 已损坏且无法另存，设置已恢复为默认值");
  // A text that is Chinese already must come back unchanged.
  row("a Chinese text", "相同名称或描述的频道已存在，请重新编辑。",
      "相同名称或描述的频道已存在，请重新编辑。");
}

void LanguageTest::coreMessagesAreToldInChinese() {
  QFETCH(QString, english);
  QFETCH(QString, chinese);
  QCOMPARE(ChineseText(english), chinese);
}

void LanguageTest::aStoreThatCannotOpenIsToldInChinese_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("told");  // %1: the data folder
  QTest::newRow("a folder") << "vellora.ncx"
                            << "数据库 %1/vellora.ncx 是一个文件夹，不是数据库文件";
  QTest::newRow("damaged") << "webhtml.ncx"
                           << "无法打开数据库 %1/webhtml.ncx：数据库文件已损坏：";
}

void LanguageTest::aStoreThatCannotOpenIsToldInChinese() {
  QFETCH(QString, file);
  QFETCH(QString, told);
  CUiHarness h;
  const std::filesystem::path path = h.Folder() / file.toStdString();
  // Both obstacles are put in place before Start, which opens the stores: a folder where one file
  // belongs, or 4096 bytes that are not a database where the other does.
  if (file == "vellora.ncx") {
    std::filesystem::create_directory(path);
  } else {
    testing::WriteFileBytes(path, std::string(4096, 'x'));
  }
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  QVERIFY(!h.Start());
  const QString expected = told.arg(QString::fromStdString(h.Folder().string()));
  // Only the beginning is compared, because the engine's own words follow the cause in the damaged
  // case.
  QVERIFY2(CMessageBox::LastText().startsWith(expected), qPrintable(CMessageBox::LastText()));
}

void LanguageTest::aFailedExportIsToldInChinese() {
  CUiHarness h;
  h.AddChannel("http://127.0.0.1:9/a.xml", "甲");
  QVERIFY(h.Start());
  // Saved over a device that takes nothing, after the file dialog's own question.
  QString asked;
  // A repeating timer, since two modal windows come one after the other: the file dialog, and then
  // its question whether to replace the existing file.
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // The check on asked lets the file dialog be accepted only once, though the timer may find it
    // again before the question appears.
    if (auto* files = qobject_cast<QFileDialog*>(modal); files != nullptr && asked.isEmpty()) {
      files->selectFile("/dev/full");
      // Queued so that this function returns first. The question opens its own event loop within
      // accept, and the timer must be free to fire again there to answer it.
      QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
      asked = "?";
    } else if (auto* question = qobject_cast<QMessageBox*>(modal)) {
      asked = question->text();
      question->button(QMessageBox::Yes)->click();
      watch.stop();
    }
  });
  watch.start();
  // This answers the failure report from CMessageBox; the question about replacing is a separate
  // box, answered by the timer.
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  h.Frame().UpdateCommands();
  QVERIFY(h.Frame().Commands().Execute(ID_OPML_EXPORT));
  QVERIFY2(asked.contains("已存在"), qPrintable(asked));
  // Writing to /dev/full fails with the error for a full disk, so the expected reason is taken
  // from the system's text for that error.
  QCOMPARE(CMessageBox::LastText(), "无法写入 /dev/full：" + QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

QUORLANE_UI_TEST_MAIN(LanguageTest)
#include "language_test.moc"
