// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog: what it shows, its enabling rules, its checks and what it writes.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include "base/settings.h"
#include "support/http_server.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/settings_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;

namespace {

// Shows a settings dialog over the given profile and reaches its widgets by object name, so the
// names passed to Find have to match those in the dialog. Pressing Ok writes into that same
// profile, which therefore has to outlive the struct.
struct Dialog {
  explicit Dialog(Profile& profile) : dlg(profile, nullptr) {
    dlg.show();
    QApplication::setActiveWindow(&dlg);
  }
  template <typename T>
  T* Find(const char* name) {
    // Matches on both type and object name and gives null when either differs; Set and Ok use the
    // result unchecked.
    return dlg.findChild<T*>(name);
  }
  void Set(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
  void Ok() { QTest::mouseClick(Find<QPushButton>("ok"), Qt::LeftButton); }

  CSettingsDlg dlg;
};

// The five values the dialog writes, as "Automatic ThreadNumber DownPeriod RssMinLenEnable RssMinLenValue".
QString Stored(const Profile& profile) {
  QStringList values;
  // This order is the order of the expected strings: "1 2 10 1 65536" is automatic on, 2 threads,
  // period 10, length limit on, limit 65536. A setting that was never written reads as its
  // default, so an empty profile gives "0 2 10 0 256".
  for (const IntSetting* setting : {&settings::kAutomatic, &settings::kThreadNumber, &settings::kDownPeriod,
                                    &settings::kRssMinLenEnable, &settings::kRssMinLenValue}) {
    values << QString::number(ReadSetting(profile, *setting));
  }
  return values.join(' ');
}

}  // namespace

// Qt Test runs each slot as a test, except that the one ending in _data fills the table for its
// namesake, which then runs once per row. The tests work on a CMemoryProfile of their own, apart
// from automaticModeStartsACycleAtOnce, which needs the whole program.
class SettingsDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheStoredValuesAndTheirRules();
  void checksComeInOrderAndSaveNothing_data();
  void checksComeInOrderAndSaveNothing();
  void cancelWritesNothing();
  void automaticModeStartsACycleAtOnce();
  void keepReadDaysShowsForEverAsZeroAndIsWritten();
};

void SettingsDlgTest::showsTheStoredValuesAndTheirRules() {
  CMemoryProfile profile;
  {
    Dialog d(profile);  // an empty profile shows the defaults
    QCOMPARE(d.dlg.windowTitle(), QString("设置"));
    QCOMPARE(d.Find<QTreeWidget>("pages")->topLevelItem(0)->text(0), QString("系统"));
    QCOMPARE(d.Find<QLabel>("header")->text(), QString(" 系统"));
    QCOMPARE(d.Find<QLineEdit>("threads")->text(), QString("2"));
    // The opening focus also selects the number, so that typing replaces it.
    QCOMPARE(d.Find<QLineEdit>("threads")->selectedText(), QString("2"));
    QCOMPARE(d.dlg.focusWidget(), d.Find<QLineEdit>("threads"));
    QVERIFY(d.Find<QRadioButton>("manual")->isChecked());
    QCOMPARE(d.Find<QLineEdit>("period")->text(), QString("10"));
    QVERIFY(!d.Find<QLineEdit>("period")->isEnabled());
    QVERIFY(!d.Find<QCheckBox>("fullText")->isChecked());
    QCOMPARE(d.Find<QLineEdit>("length")->text(), QString("256"));
    QVERIFY(!d.Find<QLineEdit>("length")->isEnabled());
    // Clicks turn the rules over, and focus what they enable.
    QTest::mouseClick(d.Find<QRadioButton>("automatic"), Qt::LeftButton);
    QVERIFY(d.Find<QLineEdit>("period")->isEnabled());
    QCOMPARE(d.dlg.focusWidget(), d.Find<QLineEdit>("period"));
    QTest::mouseClick(d.Find<QRadioButton>("manual"), Qt::LeftButton);
    QVERIFY(!d.Find<QLineEdit>("period")->isEnabled());
    QTest::mouseClick(d.Find<QCheckBox>("fullText"), Qt::LeftButton);
    QVERIFY(d.Find<QLineEdit>("length")->isEnabled());
    QCOMPARE(d.dlg.focusWidget(), d.Find<QLineEdit>("length"));
    // The key goes straight to the check box, although the focus is in the length field at this
    // point.
    QTest::keyClick(d.Find<QCheckBox>("fullText"), Qt::Key_Space);
    QVERIFY(!d.Find<QLineEdit>("length")->isEnabled());
  }
  // The first dialog is gone by now; these values are picked up by the next one as it is built.
  WriteSetting(profile, settings::kAutomatic, 1);
  WriteSetting(profile, settings::kRssMinLenEnable, 1);
  WriteSetting(profile, settings::kDownPeriod, 30);
  Dialog d(profile);
  QVERIFY(d.Find<QRadioButton>("automatic")->isChecked());
  QVERIFY(d.Find<QLineEdit>("period")->isEnabled());
  QCOMPARE(d.Find<QLineEdit>("period")->text(), QString("30"));
  // With automatic mode stored, the period takes the opening focus instead of the thread count;
  // the length field, enabled as well, does not.
  QCOMPARE(d.dlg.focusWidget(), d.Find<QLineEdit>("period"));
  QVERIFY(d.Find<QCheckBox>("fullText")->isChecked());
  QVERIFY(d.Find<QLineEdit>("length")->isEnabled());
}

// Each row holds the three texts typed, the messages expected in order, and the stored values
// afterwards in the form Stored gives.
void SettingsDlgTest::checksComeInOrderAndSaveNothing_data() {
  QTest::addColumn<QString>("threads");
  QTest::addColumn<QString>("period");
  QTest::addColumn<QString>("length");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("saved");  // empty: nothing written
  const QString tooMany = "线程允许的最大数目为 10。";
  const QString none = "至少需要 1 个线程。";
  const QString shortPeriod = "下载周期至少为 10 分钟。";
  const QString badLength = "聚合文章长度限制必须在 0 和 65536 之间。";
  QTest::newRow("11 threads, period 5") << "11"
                                        << "5"
                                        << "256" << QStringList{tooMany, shortPeriod} << "";
  // Text without leading digits is answered just as 0 threads is.
  QTest::newRow("letters as threads") << "abc"
                                      << "10"
                                      << "256" << QStringList{none} << "";
  // One bad field does not end the checks: 0 threads, a period of 9 and a length of -1 give three
  // messages, in the order threads, period, length.
  QTest::newRow("zero threads, all three") << "0"
                                           << "9"
                                           << "-1" << QStringList{none, shortPeriod, badLength} << "";
  // This row and the next sit on either side of the upper limit: 65537 is refused, 65536 is
  // stored.
  QTest::newRow("65537") << "2"
                         << "10"
                         << "65537" << QStringList{badLength} << "";
  QTest::newRow("65536") << "2"
                         << "10"
                         << "65536" << QStringList{} << "1 2 10 1 65536";
  // "10x" is stored as 10 and "12 min" as 12. The row also covers two limits that are still
  // accepted, 10 threads and a length of 0.
  QTest::newRow("leading digits count") << "10x"
                                        << "12 min"
                                        << "0" << QStringList{} << "1 10 12 1 0";
}

void SettingsDlgTest::checksComeInOrderAndSaveNothing() {
  QFETCH(QString, threads);
  QFETCH(QString, period);
  QFETCH(QString, length);
  QFETCH(QStringList, messages);
  QFETCH(QString, saved);
  CMemoryProfile profile;
  Dialog d(profile);
  // Both rules are switched on before the texts are set, which is why the first and fourth saved
  // values are 1 in the rows that pass. In the rows that fail, the same two clicks are changes
  // that must not reach the profile.
  QTest::mouseClick(d.Find<QRadioButton>("automatic"), Qt::LeftButton);
  QTest::mouseClick(d.Find<QCheckBox>("fullText"), Qt::LeftButton);
  d.Set("threads", threads);
  d.Set("period", period);
  d.Set("length", length);
  // Discards texts left from before, so that the comparison below sees this row's messages alone.
  CMessageBox::TakeTexts();
  // One answer for each message a row can raise, three at most.
  CMessageBox::SetNextAnswers({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok});
  d.Ok();
  CMessageBox::SetNextAnswer(QMessageBox::NoButton);
  QCOMPARE(CMessageBox::TakeTexts(), messages);
  // The dialog stays open exactly when something was refused.
  QCOMPARE(d.dlg.isVisible(), !messages.isEmpty());
  if (!saved.isEmpty()) {
    QCOMPARE(Stored(profile), saved);
  } else {
    QCOMPARE(d.Find<QLineEdit>("threads")->text(), threads);  // the texts stay for editing
    // The fallback of -1 tells a missing entry from a stored 0; Stored cannot, because an
    // unwritten setting reads as its default.
    QCOMPARE(profile.GetInt(settings::kSettings, settings::kAutomatic.name, -1), -1);
    QCOMPARE(Stored(profile), QString("0 2 10 0 256"));
  }
}

// Had the two changes been written, Stored would give "1 5 10 0 256" instead of the defaults.
void SettingsDlgTest::cancelWritesNothing() {
  CMemoryProfile profile;
  Dialog d(profile);
  QTest::mouseClick(d.Find<QRadioButton>("automatic"), Qt::LeftButton);
  d.Set("threads", "5");
  QTest::keyClick(&d.dlg, Qt::Key_Escape);
  QVERIFY(!d.dlg.isVisible());
  QCOMPARE(Stored(profile), QString("0 2 10 0 256"));
}

// Switches a running program to automatic mode and waits for it to fetch its one channel. The
// period is left as it stands, at 10 minutes by default, so a request within the 30 seconds
// allowed cannot come from a period running out.
void SettingsDlgTest::automaticModeStartsACycleAtOnce() {
  LocalHttpServer server;
  server.Get("/a.xml", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<rss version=\"2.0\"><channel><title>a</title></channel></rss>", "text/xml");
  });
  server.Start();
  CUiHarness h;
  h.AddChannel(server.Url("/a.xml"), "甲");
  QVERIFY(h.Start());
  bool shown = false;
  // Has to be queued before the command runs: Execute does not return while the modal dialog is
  // open, and the timer fires inside the dialog's own event loop. If no settings dialog is active
  // then, shown stays false and the test fails.
  QTimer::singleShot(0, [&shown] {
    auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    shown = true;
    QTest::mouseClick(dialog->findChild<QRadioButton*>("automatic"), Qt::LeftButton);
    // Return in the period field accepts the dialog, which lets Execute return.
    QTest::keyClick(dialog->findChild<QLineEdit*>("period"), Qt::Key_Return);
  });
  h.Frame().UpdateCommands();
  QVERIFY(h.Frame().Commands().Execute(ID_SETTINGS));
  QVERIFY(shown);
  QCOMPARE(ReadSetting(h.App().Settings(), settings::kAutomatic), 1);
  QTRY_VERIFY_WITH_TIMEOUT(server.Hits("/a.xml") >= 1, 30000);
}

// Follows the value through two dialogs on one profile: 0 reads as for ever, one step up as 1 day,
// and 45 is saved, shown again and put back to 0.
void SettingsDlgTest::keepReadDaysShowsForEverAsZeroAndIsWritten() {
  CMemoryProfile profile;
  {
    Dialog d(profile);
    auto* days = d.Find<QSpinBox>("keepReadDays");
    QCOMPARE(days->value(), 0);
    QCOMPARE(days->text(), QString("永久"));
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Up);
    QCOMPARE(days->text(), QString("1 天"));
    days->setValue(45);
    d.Ok();
    QCOMPARE(ReadSetting(profile, settings::kKeepReadDays), 45);
  }
  Dialog d(profile);
  QCOMPARE(d.Find<QSpinBox>("keepReadDays")->text(), QString("45 天"));
  // Back to 0: kept for ever again.
  d.Find<QSpinBox>("keepReadDays")->setValue(0);
  d.Ok();
  QCOMPARE(ReadSetting(profile, settings::kKeepReadDays), 0);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QUORLANE_UI_TEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
