// SPDX-License-Identifier: GPL-3.0-or-later
// The About dialog: what it shows, and F1 from anywhere in the window.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "base/version.h"
#include "ui/dialogs/about_dlg.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;

// Checks the About dialog in three ways: built alone for its texts, fonts and closing button,
// opened by F1 in a running window with the focus in the search box, and built over the main frame
// for its icon. Widgets are found by object name, so renaming one in the dialog breaks these
// tests. Visibility is checked only after show(), because a child of a hidden window never counts
// as visible.
class AboutDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void showsNameVersionAndNotice();
  void f1OpensItFromTheSearchBox();
  void showsTheProgramsIcon();
};

void AboutDlgTest::showsNameVersionAndNotice() {
  CAboutDlg dialog(nullptr);
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QString("关于 Quorlane"));
  const QLabel* title = dialog.findChild<QLabel*>("title");
  QCOMPARE(title->text(), QString("Quorlane " QUORLANE_VERSION));
  QCOMPARE(title->font().pixelSize(), 24);
  QVERIFY(title->font().bold());
  QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
  QVERIFY(
      std::any_of(labels.begin(), labels.end(), [](const QLabel* l) { return l->text() == "Beta Version"; }));
  const QPlainTextEdit* description = dialog.findChild<QPlainTextEdit*>("description");
  QVERIFY(description->toPlainText().startsWith("Quorlane 可以将新闻内容抽取出来"));
  QVERIFY(!description->isVisible());  // filled, never shown
  QVERIFY(dialog.findChild<QPlainTextEdit*>("notice")->isVisible());
  QVERIFY(dialog.findChild<QPlainTextEdit*>("notice")->isReadOnly());
  QPushButton* close = dialog.findChild<QPushButton*>("close");
  QCOMPARE(close->text(), QString("关闭"));
  QTest::mouseClick(close, Qt::LeftButton);
  QVERIFY(!dialog.isVisible());
}

void AboutDlgTest::f1OpensItFromTheSearchBox() {
  CUiHarness h;
  QVERIFY(h.Start());
  QWidget* search = h.Frame().Bar().SearchBox();
  QVERIFY(search != nullptr);
  search->setFocus();
  bool opened = false;
  // Queued before the key press because the dialog is modal: keyClick returns only once it has
  // closed. The timer fires inside the dialog's own event loop and closes it there; without it the
  // test would hang.
  QTimer::singleShot(0, [&opened] {
    auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    // With no About dialog open, the flag stays false and the check at the end fails.
    if (dialog == nullptr) return;
    opened = true;
    QTest::keyClick(dialog, Qt::Key_Return);  // "关闭" is the default button
  });
  QTest::keyClick(search, Qt::Key_F1);
  QVERIFY(opened);
}

void AboutDlgTest::showsTheProgramsIcon() {
  CUiHarness h;
  QVERIFY(h.Start());
  CAboutDlg dialog(&h.Frame());
  dialog.show();
  const QLabel* icon = dialog.findChild<QLabel*>("icon");
  QVERIFY(icon != nullptr);
  QVERIFY(!icon->pixmap().isNull());
}

QUORLANE_UI_TEST_MAIN(AboutDlgTest)
#include "about_dlg_test.moc"
