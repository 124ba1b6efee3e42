// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialog of the channel group import: its typed address history.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "base/settings.h"
#include "ui/dialogs/open_url_dlg.h"
#include "ui_test_main.h"

using namespace quorlane;

namespace {

// Reads all ten places in order. An unused place gives an empty string, so the list has ten
// entries whatever the profile holds.
QStringList Places(const Profile& profile) {
  QStringList places;
  for (int place = 0; place < 10; ++place) {
    places << QString::fromStdString(ReadSetting(profile, settings::TypedUrl(place)));
  }
  return places;
}

// Writes only as many places as the list has; those after it keep what they had.
void Store(Profile& profile, const QStringList& places) {
  for (int place = 0; place < places.size(); ++place) {
    WriteSetting(profile, settings::TypedUrl(place), places[place].toStdString());
  }
}

// Runs the dialog, types text and presses OK (or Esc); gives the result.
QString Answer(Profile& profile, const QString& text, bool ok = true) {
  // Each call builds a new dialog, which has to load its history from the profile, so successive
  // calls show what was really saved.
  COpenUrlDlg dialog(profile, nullptr);
  dialog.show();
  QComboBox* address = dialog.findChild<QComboBox*>("address");
  // Changes the edit line only; the list of the box stays as loaded.
  address->setEditText(text);
  if (ok) {
    QTest::keyClick(address, Qt::Key_Return);
  } else {
    QTest::keyClick(address, Qt::Key_Escape);
  }
  return dialog.Result();
}

}  // namespace

// Each test has its own profile in memory, so the history starts empty and the user's settings are
// not touched.
class OpenUrlDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void historyKeepsTenWithoutPrefixes();
  void cancelGivesNothingAndKeepsTheHistory();
  void browseOffersChannelGroupFiles();
};

void OpenUrlDlgTest::historyKeepsTenWithoutPrefixes() {
  CMemoryProfile profile;
  Store(profile, {"http://a/x.opml", "", "HTTP://A/X", "http://b/y.opml"});
  {
    COpenUrlDlg dialog(profile, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("打开..."));
    QCOMPARE(dialog.pos(), QPoint(20, 40));
    QComboBox* address = dialog.findChild<QComboBox*>("address");
    // Empty places are free; an address that begins an earlier one is left out.
    QCOMPARE(address->count(), 2);
    QCOMPARE(address->itemText(1), QString("http://b/y.opml"));
  }
  QCOMPARE(Places(profile).mid(0, 3), QStringList({"http://a/x.opml", "http://b/y.opml", ""}));
  // A prefix of an entry, letters in any case, adds nothing; a new address goes on top.
  QCOMPARE(Answer(profile, "HTTP://B/"), QString("HTTP://B/"));
  QCOMPARE(Places(profile).mid(0, 3), QStringList({"http://a/x.opml", "http://b/y.opml", ""}));
  for (int i = 0; i < 10; ++i) Answer(profile, QString("http://c/%1.opml").arg(i));
  QStringList expected;
  for (int i = 9; i >= 0; --i) expected << QString("http://c/%1.opml").arg(i);
  QCOMPARE(Places(profile), expected);  // of twelve entries, the first ten in list order
}

void OpenUrlDlgTest::cancelGivesNothingAndKeepsTheHistory() {
  CMemoryProfile profile;
  Store(profile, {"http://a/x.opml"});
  QCOMPARE(Answer(profile, "http://new/", false), QString());
  QCOMPARE(Places(profile).front(), QString("http://a/x.opml"));
  QCOMPARE(Places(profile).at(1), QString());
}

void OpenUrlDlgTest::browseOffersChannelGroupFiles() {
  QTemporaryDir folder;
  const QString group = folder.filePath("group.opml");
  QFile(group).open(QIODevice::WriteOnly);
  CMemoryProfile profile;
  COpenUrlDlg dialog(profile, nullptr);
  dialog.show();
  QStringList filters;
  QTimer::singleShot(0, [&filters, group] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (files == nullptr) return;
    filters = files->nameFilters();
    files->selectFile(group);
    QMetaObject::invokeMethod(files, "accept");
  });
  QTest::mouseClick(dialog.findChild<QPushButton*>("browse"), Qt::LeftButton);
  QCOMPARE(filters, QStringList({"频道组文件 (*.xml *.opml)"}));
  QCOMPARE(dialog.Result(), group);
  QComboBox* address = dialog.findChild<QComboBox*>("address");
  QCOMPARE(address->currentText(), group);
  QCOMPARE(address->currentIndex(), 0);
}

QUORLANE_UI_TEST_MAIN(OpenUrlDlgTest)
#include "open_url_dlg_test.moc"
