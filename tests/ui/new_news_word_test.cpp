// SPDX-License-Identifier: GPL-3.0-or-later
// Word of new news: the desktop notification after a refresh cycle, over a real session bus that
// the test starts, to a notification service of its own; and the tray's unread total.
#include <QDBusConnection>
#include <QProcess>
#include <QRegularExpression>
#include <QVariantMap>
#include <atomic>
#include <cstdio>
#include <vector>

#include "base/settings.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "ui/app/new_news_word.h"
#include "ui/dialogs/settings_dlg.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;
using quorlane::testing::TempDir;
using quorlane::testing::WriteFileBytes;

namespace {

constexpr int kWaitMs = 60000;
const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";

// A session bus of the test's own in a private folder, with no services to start on demand.
class SessionBus {
 public:
  SessionBus() {
    const std::string config = dir_.File("session.conf");
    WriteFileBytes(config,
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig>"
                   "<type>session</type><listen>unix:path=" +
                       dir_.File("bus") +
                       "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>");
    daemon_.start("dbus-daemon",
                  {"--config-file=" + QString::fromStdString(config), "--nofork", "--print-address"});
    while (daemon_.waitForReadyRead(10000) && !daemon_.canReadLine()) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~SessionBus() {
    daemon_.terminate();
    daemon_.waitForFinished();
  }
  const QString& Address() const { return address_; }

 private:
  TempDir dir_;
  QProcess daemon_;
  QString address_;
};

// A feed of items published now; its count grows when the test asks for more.
void ServeFeed(LocalHttpServer& server, const std::string& path, const std::string& name,
               const std::atomic<int>& items) {
  server.Get(path, [&server, path, name, &items](const httplib::Request&, httplib::Response& response) {
    std::string feed =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>" + name + "</title>";
    for (int i = 1; i <= items; ++i) {
      const std::string n = std::to_string(i);
      feed += "<item><title>" + name + " " + n + "</title><link>" + server.Url(path + "/" + n + ".htm") +
              "</link><description>新闻正文 " + n + "</description></item>";
    }
    response.set_content(feed + "</channel></rss>", "text/xml");
  });
}

// One refresh cycle from the window, until its last channel's result is told (it stored that
// many) and the word of them has had its turn.
bool RunCycle(CUiHarness& h, const std::string& channel, int stored) {
  if (!h.Frame().Commands().Execute(ID_REFRESH_ALL)) return false;
  const bool ended = QTest::qWaitFor(
      [&] {
        const auto result = h.Core().LastResult(channel);
        return result && result->itemsStored == stored && h.Core().RefreshAllEnabled() &&
               !h.Core().RefreshRequested();
      },
      kWaitMs);
  QCoreApplication::processEvents();
  return ended;
}

void SetNotifications(Profile& profile, bool on) {
  CSettingsDlg dialog(profile, nullptr);
  auto* box = dialog.findChild<QCheckBox*>("notifyNewNews");
  if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
  dialog.accept();
}

}  // namespace

// The notification service: it keeps every notification asked of it.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString app;
    uint replaces;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
  };

  explicit NotificationService(const QString& address)
      : bus_(QDBusConnection::connectToBus(address, "notification service")) {
    registered_ = bus_.registerObject(kPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  bus_.registerService(kService);
  }
  ~NotificationService() override {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(bus_.name());
  }
  bool Registered() const { return registered_; }

  std::vector<Shown> shown;

 public slots:
  QStringList GetCapabilities() { return {"actions", "body", "body-markup"}; }
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
    shown.push_back({app, replaces, icon, summary, body, actions, hints, timeout});
    return replaces != 0 ? replaces : static_cast<uint>(shown.size()) + 40;
  }
  void CloseNotification(uint) {}
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "test";
    version = "1";
    specVersion = "1.2";
    return "recorder";
  }

 signals:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  bool registered_ = false;
};

class NewNewsWordTest : public QObject {
  Q_OBJECT

 public:
  explicit NewNewsWordTest(QString busAddress) : busAddress_(std::move(busAddress)) {}

 private slots:
  void textNamesAFewChannels_data();
  void textNamesAFewChannels();
  void cycleIsToldOnlyWhenTheWindowIsNotWatched();
  void withoutAServiceNothingIsSaid();
  void trayTellsTheUnreadTotal();

 private:
  QString busAddress_;
};

void NewNewsWordTest::textNamesAFewChannels_data() {
  QTest::addColumn<int>("items");
  QTest::addColumn<QStringList>("channels");
  QTest::addColumn<QString>("summary");
  QTest::addColumn<QString>("body");
  QTest::newRow("one") << 1 << QStringList{"新华网"} << "收到 1 条新闻"
                       << "来自新华网";
  QTest::newRow("three") << 12 << QStringList{"甲", "乙", "丙"} << "收到 12 条新闻"
                         << "来自甲、乙、丙";
  QTest::newRow("five") << 30 << QStringList{"甲", "乙", "丙", "丁", "戊"} << "收到 30 条新闻"
                        << "来自甲、乙、丙等 5 个频道";
}

void NewNewsWordTest::textNamesAFewChannels() {
  QFETCH(int, items);
  QFETCH(QStringList, channels);
  const NewNewsText text = DescribeNewNews(items, channels);
  QTEST(text.summary, "summary");
  QTEST(text.body, "body");
}

void NewNewsWordTest::cycleIsToldOnlyWhenTheWindowIsNotWatched() {
  NotificationService service(busAddress_);
  QVERIFY(service.Registered());
  LocalHttpServer server;
  std::atomic<int> items{1};
  std::atomic<int> others{1};
  ServeFeed(server, "/a.xml", "alpha", items);
  ServeFeed(server, "/b.xml", "beta", others);
  server.Start();
  // A cycle takes the channels in the order they were subscribed: a's result is the last.
  const std::string a = server.Url("/a.xml");
  CUiHarness h;
  h.AddChannel(server.Url("/b.xml"), "丙");
  h.AddChannel(a, "甲&乙");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // In front: nothing is told.
  QVERIFY(frame.isActiveWindow());
  QVERIFY(RunCycle(h, a, 1));
  // Hidden with the notifications turned off: nothing either.
  frame.hide();
  SetNotifications(h.App().Settings(), false);
  items = 3;
  QVERIFY(RunCycle(h, a, 2));
  // Hidden with them on: one notification of that cycle, of both its channels' news. Any of
  // those before would have come first.
  SetNotifications(h.App().Settings(), true);
  others = 2;
  items = 6;
  QVERIFY(RunCycle(h, a, 3));
  QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t{1}, kWaitMs);
  const NotificationService::Shown& shown = service.shown.front();
  QCOMPARE(shown.app, QString("Quorlane"));
  QCOMPARE(shown.replaces, 0u);
  QCOMPARE(shown.summary, QString("收到 4 条新闻"));
  QCOMPARE(shown.body, QString("来自丙、甲&amp;乙"));  // the service reads markup
  QVERIFY(shown.actions.contains("default"));
  QCOMPARE(shown.hints.value("desktop-entry").toString(), QString("io.github.morvath.Quorlane"));
  // Its click brings the window back.
  emit service.ActionInvoked(41, "default");
  QTRY_VERIFY_WITH_TIMEOUT(frame.isVisible(), kWaitMs);
  // The next word takes the place of the last.
  frame.hide();
  items = 7;
  QVERIFY(RunCycle(h, a, 1));
  QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t{2}, kWaitMs);
  QCOMPARE(service.shown.back().replaces, 41u);
}

void NewNewsWordTest::withoutAServiceNothingIsSaid() {
  QTest::failOnWarning(QRegularExpression("(?i)d-?bus|notif"));
  LocalHttpServer server;
  std::atomic<int> items{2};
  ServeFeed(server, "/a.xml", "alpha", items);
  server.Start();
  const std::string a = server.Url("/a.xml");
  CUiHarness h;
  h.AddChannel(a, "甲");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  frame.hide();
  QVERIFY(RunCycle(h, a, 2));
  QVERIFY(frame.isHidden());
  QVERIFY(frame.Status().currentMessage().isEmpty());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // A service that comes later hears the next cycle, and its click is heard.
  NotificationService service(busAddress_);
  QVERIFY(service.Registered());
  items = 3;
  QVERIFY(RunCycle(h, a, 1));
  QTRY_COMPARE_WITH_TIMEOUT(service.shown.size(), size_t{1}, kWaitMs);
  QCOMPARE(service.shown.front().summary, QString("收到 1 条新闻"));
  emit service.ActionInvoked(41, "default");
  QTRY_VERIFY_WITH_TIMEOUT(frame.isVisible(), kWaitMs);
}

void NewNewsWordTest::trayTellsTheUnreadTotal() {
  const std::string world = "http://127.0.0.1:9/world.xml";
  const std::string tech = "http://127.0.0.1:9/tech.xml";
  CUiHarness h;
  h.AddChannel(world, "世界");
  h.AddChannel(tech, "科技");
  for (int i = 1; i <= 3; ++i)
    h.AddItem("世界 " + std::to_string(i), world + std::to_string(i), world, "text", i);
  for (int i = 1; i <= 2; ++i)
    h.AddItem("科技 " + std::to_string(i), tech + std::to_string(i), tech, "text", 9 + i);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QTRY_COMPARE(frame.Tray().ToolTip(), QString("Quorlane\n5 条未读新闻"));
  // Reading an item counts it off.
  frame.List().setFocus();
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QTRY_COMPARE_WITH_TIMEOUT(frame.Tray().ToolTip(), QString("Quorlane\n4 条未读新闻"), kWaitMs);
}

int main(int argc, char** argv) {
  // The application reads the bus address once; the bus comes first.
  const SessionBus bus;
  if (bus.Address().isEmpty()) {
    std::fprintf(stderr, "dbus-daemon did not start\n");
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
  quorlane::PrepareProcess();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  NewNewsWordTest test(bus.Address());
  return QTest::qExec(&test, argc, argv);
}

#include "new_news_word_test.moc"
