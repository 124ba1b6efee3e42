// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a news item in the outside browser: which addresses go, and the command from the window.
// A URL handler of the test's own stands in for the desktop's, so no browser starts.
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenuBar>

#include "ui/frame/command_ids.h"
#include "ui/frame/outside_browser.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;

namespace {

const QString kNotWeb = "只有 http 和 https 地址才能在浏览器中打开。";
const QString kNoHost = "这个地址没有主机名，不能在浏览器中打开。";
const QString kLogin = "这个地址带有用户名或密码，不在浏览器中打开。";

}  // namespace

// Takes the addresses that the desktop would hand to a browser.
class BrowserStandIn : public QObject {
  Q_OBJECT

 public:
  BrowserStandIn() {
    for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~BrowserStandIn() override {
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
  }

  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

class OutsideBrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void onlyPlainWebAddressesGo_data();
  void onlyPlainWebAddressesGo();
  void commandOpensTheSelectedItem();
};

void OutsideBrowserTest::onlyPlainWebAddressesGo_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("told");  // empty: the address goes to the browser
  QTest::newRow("http") << "http://news.example.cn/2024/a.htm"
                        << "";
  QTest::newRow("https with query") << "https://news.example.cn/a?id=1&p=2#top"
                                    << "";
  QTest::newRow("capital scheme") << "HTTP://NEWS.EXAMPLE.CN/"
                                  << "";
  QTest::newRow("spaces around") << "  http://news.example.cn/a  "
                                 << "";
  QTest::newRow("chinese path") << "http://news.example.cn/新闻/1.htm"
                                << "";
  QTest::newRow("javascript") << "javascript:alert(document.cookie)" << kNotWeb;
  QTest::newRow("javascript mixed case") << "JavaScript:alert(1)" << kNotWeb;
  QTest::newRow("javascript after spaces") << "  javascript:alert(1)" << kNotWeb;
  QTest::newRow("file") << "file:///etc/passwd" << kNotWeb;
  QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << kNotWeb;
  QTest::newRow("ftp") << "ftp://ftp.example.cn/file" << kNotWeb;
  QTest::newRow("about") << "about:blank" << kNotWeb;
  QTest::newRow("no scheme") << "/news/1.htm" << kNotWeb;
  QTest::newRow("empty") << "" << kNotWeb;
  QTest::newRow("no host") << "http:///etc/passwd" << kNoHost;
  QTest::newRow("user and password") << "http://reader:s3cret@news.example.cn/" << kLogin;
  QTest::newRow("user only") << "https://reader@news.example.cn/" << kLogin;
  QTest::newRow("password only") << "http://:s3cret@news.example.cn/" << kLogin;
  QTest::newRow("backslash before at") << "http://evil.example\\@news.example.cn/" << kLogin;
}

void OutsideBrowserTest::onlyPlainWebAddressesGo() {
  QFETCH(QString, address);
  QFETCH(QString, told);
  BrowserStandIn browser;
  QCOMPARE(OpenInOutsideBrowser(address), told);
  if (told.isEmpty()) {
    QCOMPARE(browser.opened.size(), 1);
    QCOMPARE(browser.opened.front(), QUrl(address.trimmed()));
  } else {
    QVERIFY(browser.opened.isEmpty());
  }
}

void OutsideBrowserTest::commandOpensTheSelectedItem() {
  const std::string feed = "http://127.0.0.1:9/feed.xml";
  CUiHarness h;
  h.AddChannel(feed, "新闻");
  h.AddItem("网页", "http://127.0.0.1:9/a.htm", feed, "text", 1);
  h.AddItem("脚本", "javascript:alert(1)", feed, "text", 2);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QCOMPARE(frame.Commands().Actions(ID_OPEN_IN_BROWSER).front()->text(),
           QString("在浏览器中打开(&B)\t\tCtrl+O"));
  const QMenu* actionMenu = frame.menuBar()->actions().at(2)->menu();
  QVERIFY(actionMenu->actions().contains(frame.Commands().Actions(ID_OPEN_IN_BROWSER).front()));
  BrowserStandIn browser;
  // With no item chosen the key does nothing.
  frame.List().setFocus();
  QTest::keyClick(&frame.List(), Qt::Key_O, Qt::ControlModifier);
  QVERIFY(browser.opened.isEmpty());
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QCOMPARE(h.Core().Views().newsList.FirstSelected(), 0);
  QTest::keyClick(&frame.List(), Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(browser.opened, QList<QUrl>{QUrl("http://127.0.0.1:9/a.htm")});
  // The key acts from the search box too, and types nothing there.
  QLineEdit* search = h.Find<QComboBox>("titleSearchBox")->lineEdit();
  search->setFocus();
  search->setText("新闻");
  QTest::keyClick(search, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(browser.opened.size(), 2);
  QCOMPARE(search->text(), QString("新闻"));
  // A script address is refused, and the user is told why.
  frame.List().setFocus();
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QCOMPARE(h.Core().Views().newsList.FirstSelected(), 1);
  frame.Commands().Actions(ID_OPEN_IN_BROWSER).front()->trigger();
  QCOMPARE(browser.opened.size(), 2);
  QCOMPARE(frame.Status().currentMessage(), kNotWeb);
}

QUORLANE_UI_TEST_MAIN(OutsideBrowserTest)
#include "outside_browser_test.moc"
