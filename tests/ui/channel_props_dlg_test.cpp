// SPDX-License-Identifier: GPL-3.0-or-later
// A channel's properties: what "默认" stands for, what OK stores and Cancel keeps, the periods
// that are refused, and the dialog opened from the tree.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "base/codepage.h"
#include "base/settings.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/channel_props_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;
using quorlane::testing::TreeRow;

namespace {

// Checks the dialog for one channel's download period and text conversion, both as a window of its
// own and opened modally by a command, a key or a menu. Each test subscribes to one channel before
// starting the harness, fills in the dialog's fields, and then reads the stored options back
// through the core, so a result never rests on what the widgets show. Modal openings go through
// one helper, which answers the dialog from inside its event loop.
const std::string kWorld = "http://127.0.0.1:9/world.xml";

void Subscribe(CUiHarness& h) {
  h.AddDirectory("国际", 1);
  h.AddChannel(kWorld, "世界新闻", 1);
}

// What the core reads back, as "PERIOD CONVERSION", "-" for what follows the settings.
QString Stored(CUiHarness& h) {
  // A failed read returns the error text, which then shows up in the failed comparison. A period
  // of 30 with "tw2s" gives "30 tw2s"; a channel with no choices gives "- -".
  const StoreRead<ChannelOptions> read = h.Core().ChannelOptionsOf(kWorld);
  if (!read.store.Ok()) return QString::fromStdString(read.store.error);
  return (read.value.period ? QString::number(*read.value.period) : "-") + " " +
         (read.value.conversion ? QString::fromStdString(*read.value.conversion) : "-");
}

// The widgets of a shown dialog, by their names.
struct Fields {
  template <typename T>
  T* Find(const char* name) const {
    // Null when no child has both this name and this type; the helpers below use the result
    // unchecked.
    return dlg.findChild<T*>(name);
  }
  QLineEdit* Period() const { return Find<QLineEdit>("period"); }
  QComboBox* Conversion() const { return Find<QComboBox>("conversion"); }
  void Choose(const QString& conversion) const {
    // Finds the entry by its stored code, such as "tw2s", and not by its caption. An unknown code
    // gives -1, which leaves nothing selected.
    Conversion()->setCurrentIndex(Conversion()->findData(conversion));
  }
  void Ok() const { QTest::mouseClick(Find<QPushButton>("ok"), Qt::LeftButton); }
  void Cancel() const { QTest::mouseClick(Find<QPushButton>("cancel"), Qt::LeftButton); }

  // A reference, so a Fields must not outlive its dialog.
  CChannelPropsDlg& dlg;
};

// The dialog on its own, over the running program's core, for a channel that chose own.
struct OwnDialog {
  OwnDialog(CUiHarness& h, const ChannelOptions& own)
      : dlg(std::make_unique<CChannelPropsDlg>(h.Core(), kWorld, Utf8ToGb("世界新闻"), own, nullptr)) {
    // Shown without exec, so the constructor returns and the test works on the open dialog
    // directly.
    dlg->show();
    // Widgets receive the keyboard focus only in the active window.
    QApplication::setActiveWindow(dlg.get());
  }
  Fields fields() const { return {*dlg}; }

  std::unique_ptr<CChannelPropsDlg> dlg;
};

// Runs open, which shows the dialog modally; answer sees it while it is open. A dialog that
// answer leaves open is cancelled then.
bool WhileOpen(const std::function<void()>& open, const std::function<void(const Fields&)>& answer) {
  bool seen = false;
  // Has to be queued before open runs, since open returns only after the dialog closes; the timer
  // fires in the dialog's event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CChannelPropsDlg*>(QApplication::activeModalWidget());
    // Another window, or none, leaves seen false, and the caller's QVERIFY fails.
    if (dialog == nullptr) return;
    seen = true;
    answer(Fields{*dialog});
    // An open dialog would keep open from ever returning. A failed check leaves only answer, so
    // this line is reached then too.
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  return seen;
}

}  // namespace

class ChannelPropsDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void showsWhatDefaultStandsFor();
  void okStoresAndCancelKeeps();
  // Qt Test pairs this with periods by its name and runs that test once for each row.
  void periods_data();
  void periods();
  void openedFromTheTreeForChannelsOnly();
};

void ChannelPropsDlgTest::showsWhatDefaultStandsFor() {
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  Profile& profile = h.App().Settings();
  {
    // Nothing chosen, the settings' defaults.
    OwnDialog d(h, {});
    const Fields f = d.fields();
    QCOMPARE(f.Find<QLabel>("header")->text(), QString(" 世界新闻"));
    QCOMPARE(f.Find<QLabel>("address")->text(), QString::fromStdString(kWorld));
    QCOMPARE(f.Period()->text(), QString());
    QCOMPARE(f.Period()->placeholderText(), QString("默认"));
    // The second line belongs to manual mode; with automatic download set below, the label has
    // only the first.
    QCOMPARE(
        f.Find<QLabel>("defaultPeriod")->text(),
        QString("留空为默认：设置中的下载周期，现为 10 分钟。\n下载模式现为手动，频道只在手动刷新时下载。"));
    QCOMPARE(f.Conversion()->currentText(), QString("默认（不转换）"));
    // The order matters as well: index 0 is the entry that follows the settings, and another test
    // selects it by that number.
    QStringList captions;
    for (int i = 0; i < f.Conversion()->count(); ++i) captions << f.Conversion()->itemText(i);
    QCOMPARE(captions, QStringList({"默认（不转换）", "不转换", "繁体转简体", "台湾正体转简体",
                                    "台湾正体转简体，并换用大陆常用词汇", "香港繁体转简体"}));
  }
  // Other settings, and a channel with choices of its own.
  WriteSetting(profile, settings::kDownPeriod, 25);
  WriteSetting(profile, settings::kAutomatic, 1);
  WriteSetting(profile, settings::ConvertTraditional(), "hk2s");
  // A new dialog, made after the settings changed. The channel's own 40 and "off" fill the fields,
  // while the label and entry 0 name the settings' 25 and "hk2s".
  OwnDialog d(h, {40, "off"});
  const Fields f = d.fields();
  QCOMPARE(f.Period()->text(), QString("40"));
  QCOMPARE(f.Find<QLabel>("defaultPeriod")->text(), QString("留空为默认：设置中的下载周期，现为 25 分钟。"));
  QCOMPARE(f.Conversion()->currentText(), QString("不转换"));
  QCOMPARE(f.Conversion()->itemText(0), QString("默认（香港繁体转简体）"));
}

void ChannelPropsDlgTest::okStoresAndCancelKeeps() {
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  h.Core().Views().channelTree.SelectOnly(TreeRow(h.Core().Views().channelTree, "世界新闻"));
  // The command depends on the selected row, so the selection has to settle before the commands
  // are updated and run.
  QVERIFY(h.Settle());
  const auto open = [&] {
    frame.UpdateCommands();
    QVERIFY(frame.Commands().Execute(ID_CHANNEL_PROPERTIES));
  };
  QVERIFY(WhileOpen(open, [](const Fields& f) {
    f.Period()->setText("30");
    f.Choose("tw2s");
    f.Ok();
  }));
  QCOMPARE(Stored(h), QString("30 tw2s"));
  // Cancel keeps what was stored, whatever the fields say.
  QVERIFY(WhileOpen(open, [](const Fields& f) {
    // The second opening starts from what the first one stored, which also proves that the dialog
    // reads it.
    QCOMPARE(f.Period()->text(), QString("30"));
    QCOMPARE(f.Conversion()->currentText(), QString("台湾正体转简体"));
    f.Period()->setText("90");
    f.Choose("t2s");
    f.Cancel();
  }));
  QCOMPARE(Stored(h), QString("30 tw2s"));
  // Back to the defaults: the channel follows the settings again.
  QVERIFY(WhileOpen(open, [](const Fields& f) {
    // Empty and index 0 each store "no choice" rather than a copy of the current default, hence
    // the dashes.
    f.Period()->clear();
    f.Conversion()->setCurrentIndex(0);
    f.Ok();
  }));
  QCOMPARE(Stored(h), QString("- -"));
  // Kept through a restart.
  QVERIFY(WhileOpen(open, [](const Fields& f) {
    // The placeholder's word, when typed, counts as an empty field.
    f.Period()->setText("默认");
    f.Choose("off");
    f.Ok();
  }));
  QVERIFY(h.Restart());
  QCOMPARE(Stored(h), QString("- off"));
}

void ChannelPropsDlgTest::periods_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("stored");  // empty: refused
  QTest::newRow("zero") << "0" << QString();
  QTest::newRow("negative") << "-5" << QString();
  QTest::newRow("letters") << "abc" << QString();
  QTest::newRow("fraction") << "1.5" << QString();
  QTest::newRow("with a unit") << "15 分钟" << QString();
  // The largest 32-bit int is 2147483647.
  QTest::newRow("beyond int") << "99999999999" << QString();
  // These are digits in Unicode, but only ASCII ones are accepted.
  QTest::newRow("full-width digits") << "１５" << QString();
  QTest::newRow("the shortest") << "1"
                                << "1 -";
  QTest::newRow("spaces around") << " 45 "
                                 << "45 -";
  QTest::newRow("spaces alone") << "  "
                                << "- -";
  QTest::newRow("default written") << "默认"
                                   << "- -";
}

void ChannelPropsDlgTest::periods() {
  QFETCH(QString, typed);
  QFETCH(QString, stored);
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  // Starts from 20 so that each outcome differs from it: a refusal must leave "20 -", and an
  // emptied field must turn it into "- -".
  const ChannelOptions own{20, std::nullopt};
  QVERIFY(h.Core().SetChannelOptions(kWorld, own).status == OptionsStatus::kSaved);
  OwnDialog d(h, own);
  const Fields f = d.fields();
  f.Period()->setText(typed);
  // Set before the click, because a refusal opens a message box that would otherwise wait for a
  // user.
  CMessageBox::SetNextAnswer(QMessageBox::Ok);
  // Drops the texts of earlier boxes, so that the next call returns only what this click caused.
  CMessageBox::TakeTexts();
  f.Ok();
  if (stored.isEmpty()) {
    QCOMPARE(CMessageBox::TakeTexts(),
             QStringList({"频道的下载周期是 1 分钟或更长的整数分钟数；留空则用默认的下载周期。"}));
    QVERIFY(d.dlg->isVisible());
    // After a refusal the focus is in the period field, ready for another try.
    QCOMPARE(d.dlg->focusWidget(), f.Period());
    QCOMPARE(Stored(h), QString("20 -"));
    return;
  }
  // No box used up the answer set above, so it is withdrawn here and cannot answer one in a later
  // row.
  CMessageBox::SetNextAnswer(QMessageBox::NoButton);
  QCOMPARE(CMessageBox::TakeTexts(), QStringList());
  QVERIFY(!d.dlg->isVisible());
  QCOMPARE(d.dlg->result(), int(QDialog::Accepted));
  QCOMPARE(Stored(h), stored);
}

void ChannelPropsDlgTest::openedFromTheTreeForChannelsOnly() {
  CUiHarness h;
  Subscribe(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  CReportModel& tree = h.Core().Views().channelTree;
  tree.SelectOnly(TreeRow(tree, "国际"));
  QVERIFY(h.Settle());
  frame.UpdateCommands();
  // A directory has no such properties, so the command must be off here and on for the channel
  // selected next.
  QVERIFY(!frame.Commands().Enabled(ID_CHANNEL_PROPERTIES));
  tree.SelectOnly(TreeRow(tree, "世界新闻"));
  QVERIFY(h.Settle());
  frame.UpdateCommands();
  // Alt+Enter in the tree, and the tree's pop-up menu.
  frame.Tree().setFocus();
  // The callback only looks at the title; WhileOpen then cancels the dialog, so nothing is stored.
  QVERIFY(WhileOpen([&] { QTest::keyClick(&frame.Tree(), Qt::Key_Return, Qt::AltModifier); },
                    [](const Fields& f) { QCOMPARE(f.dlg.windowTitle(), QString("频道属性")); }));
  QAction* item = nullptr;
  for (QAction* action : frame.TreeMenu().actions()) {
    // The menu's actions carry their command id as data, so the item is found without relying on
    // its caption or place.
    if (action->data().toInt() == ID_CHANNEL_PROPERTIES) item = action;
  }
  QVERIFY(item != nullptr);
  QVERIFY(WhileOpen([&] { item->trigger(); },
                    [](const Fields& f) {
                      f.Period()->setText("5");
                      f.Ok();
                    }));
  // Only the period was typed, so the conversion still follows the settings.
  QCOMPARE(Stored(h), QString("5 -"));
}

QUORLANE_UI_TEST_MAIN(ChannelPropsDlgTest)
#include "channel_props_dlg_test.moc"
