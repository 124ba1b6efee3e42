// SPDX-License-Identifier: GPL-3.0-or-later
// Refreshing from the window against feeds on a local server.
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "core/reports/views.h"
#include "support/http_server.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CellText;
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;
using quorlane::testing::TreeRow;

namespace {

// An upper limit for each wait; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 60000;

// An RSS 2.0 feed whose items were published a minute ago.
std::string Feed(const LocalHttpServer& server, const std::string& name, int items) {
  // The names are spelled out because feed dates need English ones, while strftime would follow
  // the locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr) - 60;
  std::tm utc{};
  // Broken down as UTC, to match the +0000 written below. The month counts from 0, which suits the
  // table, and the year from 1900.
  gmtime_r(&now, &utc);
  char date[64];
  std::snprintf(date, sizeof date, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>" + name + "</title>";
  for (int i = 1; i <= items; ++i) {
    const std::string n = std::to_string(i);
    // Name and number make each link unique, such as /alpha/2.htm, so a test can find a stored
    // item by its address.
    feed += "<item><title>" + name + " " + n + "</title><link>" + server.Url("/" + name + "/" + n + ".htm") +
            "</link><description>新闻正文 " + n + "</description><pubDate>" + date + "</pubDate></item>";
  }
  return feed + "</channel></rss>";
}

// The handler keeps a reference to the server and builds the feed when a request comes in, so the
// links use the running server's address and the dates are fresh. With a release flag it holds the
// answer back until the flag is set.
void ServeFeed(LocalHttpServer& server, const std::string& path, const std::string& name, int items,
               const std::atomic<bool>* release = nullptr) {
  server.Get(path, [&server, name, items, release](const httplib::Request&, httplib::Response& response) {
    // At most 3000 waits of 10 ms, 30 seconds, so the handler ends even if the flag is never set.
    // Without a flag it answers at once.
    for (int i = 0; release != nullptr && !*release && i < 3000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    response.set_content(Feed(server, name, items), "text/xml");
  });
}

}  // namespace

// The feeds come from a server inside the test, so their content and the moment of the answer are
// under its control.
class RefreshTest : public QObject {
  Q_OBJECT

 private slots:
  void refreshAllFillsTreeAndList();
  void closingDuringDownloadWaitsForIt();
};

void RefreshTest::refreshAllFillsTreeAndList() {
  LocalHttpServer server;
  ServeFeed(server, "/a.xml", "alpha", 2);
  ServeFeed(server, "/b.xml", "beta", 1);
  server.Start();
  CUiHarness h;
  h.AddChannel(server.Url("/a.xml"), "新闻甲");
  h.AddChannel(server.Url("/b.xml"), "新闻乙");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QTest::keyClick(&frame, Qt::Key_F5);
  QVERIFY(frame.Tray().Animating());
  const CReportModel& tree = h.Core().Views().channelTree;
  QTRY_COMPARE_WITH_TIMEOUT(CellText(tree, TreeRow(tree, "新闻乙"), 1), QString("1"), kWaitMs);
  QCOMPARE(CellText(tree, TreeRow(tree, "新闻甲"), 1), QString("2"));
  QCOMPARE(CellText(tree, TreeRow(tree, "新闻甲"), 2), QString("2"));
  QTRY_COMPARE_WITH_TIMEOUT(h.ListRows(), 3, kWaitMs);
  // A channel's row tells how its download ended.
  CReportItemModel& rows = frame.Tree().Model();
  const QModelIndex alpha = rows.IndexOf(TreeRow(tree, "新闻甲"));
  QTRY_VERIFY_WITH_TIMEOUT(alpha.data(Qt::ToolTipRole).toString().contains("2 new"), kWaitMs);
  QVERIFY(alpha.data(Qt::ToolTipRole).toString().startsWith(QString::fromStdString(server.Url("/a.xml"))));
  QTRY_VERIFY_WITH_TIMEOUT(!frame.Tray().Animating() && frame.Status().PaneText(0) == "完成", kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(h.Core().RefreshAllEnabled(), kWaitMs);
  frame.UpdateCommands();
  QCOMPARE(frame.Status().Progress()->value(), 0);
  QCOMPARE(frame.Status().Progress()->text(), QString("0%"));
}

// Closing during a download hides the window at once but puts off the Closed signal until the
// download has ended and its item is stored. The held-back answer keeps the download open for as
// long as the test needs.
void RefreshTest::closingDuringDownloadWaitsForIt() {
  LocalHttpServer server;
  std::atomic<bool> release{false};
  ServeFeed(server, "/slow.xml", "slow", 1, &release);
  server.Start();
  CUiHarness h;
  h.AddChannel(server.Url("/slow.xml"), "慢频道");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // Has to be connected before close(), or a signal sent too early would go unnoticed.
  QSignalSpy closed(&frame, &CMainFrame::Closed);
  QTest::keyClick(&frame, Qt::Key_F5);
  // A request at the server and a busy frame together show that the close below falls into the
  // middle of a download.
  QTRY_VERIFY_WITH_TIMEOUT(server.Hits("/slow.xml") >= 1 && frame.Busy(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(frame.Tray().Frame() >= 0, kWaitMs);  // the tray's pictures turn meanwhile
  frame.close();
  QVERIFY(!frame.isVisible());
  QVERIFY(closed.isEmpty());  // the download holds the program
  // Lets the handler answer, so the download can finish and the program can close.
  release = true;
  QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, kWaitMs);
  QVERIFY(!frame.Busy());
  // A flag can be read only for a stored item, so "N" shows that the download was completed and
  // not dropped on closing.
  QCOMPARE(h.ReadFlag(server.Url("/slow/1.htm")), std::string("N"));  // its item was stored first
}

QUORLANE_UI_TEST_MAIN(RefreshTest)
#include "refresh_test.moc"
