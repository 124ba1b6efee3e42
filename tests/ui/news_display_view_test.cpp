// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile items shown in the real browser of the display: no script runs, no local file is read,
// no page moves on by itself, and texts made of SQL and path characters stay plain values.
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/display/display.h"
#include "support/http_server.h"
#include "support/temp_dir.h"
#include "ui/dialogs/settings_dlg.h"
#include "ui/views/res_scheme.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CUiHarness;
using quorlane::testing::LocalHttpServer;
using quorlane::testing::WriteFileBytes;

namespace {

constexpr int kWaitMs = 30000;
const std::string kChannel = "http://127.0.0.1:9/hostile.xml";
// Every address below that a page could reach only by running script, framing, embedding or
// moving on by itself.
const char* const kForbidden[] = {"/script", "/handler", "/frame", "/object", "/refresh", "/link"};

QByteArray Picture() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Runs a script in the program's own world, which the page's settings and policy do not
// govern, and returns its value (invalid when it gave none in time).
QVariant Evaluate(QWebEnginePage* page, const QString& script) {
  QVariant result;
  bool done = false;
  page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, kWaitMs)) return {};
  return result;
}

}  // namespace

class NewsDisplayViewTest : public QObject {
  Q_OBJECT

 private slots:
  void hostileItemRunsNothingAndReadsNothing_data();
  void hostileItemRunsNothingAndReadsNothing();
  void itemPageReachesNoLocalAddressButItsChannels_data();
  void itemPageReachesNoLocalAddressButItsChannels();
  void remotePicturesWaitForAClickWhenTheSettingSaysSo();
  void searchFormIsTheChosenServicesWithTheProgramsLogo_data();
  void searchFormIsTheChosenServicesWithTheProgramsLogo();
  void referencesShowAsTheirCharactersInTheListAndThePage();
  void engineIsWarmedOnceTheListSettlesAndTheFirstItemTakesItsPage();
  void readMarkAndCountAreDrawnWithThePage();
};

void NewsDisplayViewTest::engineIsWarmedOnceTheListSettlesAndTheFirstItemTakesItsPage() {
  CUiHarness h;
  QVERIFY(h.Start());
  CNewsDisplayView& display = h.Frame().Display();
  QWebEnginePage* warm = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((warm = display.findChild<QWebEnginePage*>()) != nullptr, kWaitMs);
  // Hidden: the start's page stays the preview's.
  QVERIFY(!display.HasBrowser());
  QVERIFY(h.Find<QTextBrowser>("preview")->isVisible());
  QSignalSpy loaded(warm, &QWebEnginePage::loadFinished);
  QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || warm->url() == QUrl("about:blank"), kWaitMs);
  // Its settings are the browser's: no script runs in the item's page.
  QVERIFY(!warm->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
  QCOMPARE(display.Browser()->page(), warm);
}

// The window applies the core's row changes in passes at most a tenth of a second apart; the
// display's marks do not wait for the next one.
void NewsDisplayViewTest::readMarkAndCountAreDrawnWithThePage() {
  CUiHarness h;
  h.AddChannel(kChannel, "频道");
  h.AddItem("新闻", "http://127.0.0.1:9/1", kChannel, "<p>正文</p>", 1);
  h.AddItem("旧闻", "http://127.0.0.1:9/2", kChannel, "<p>正文</p>", 2);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QWebEngineView* browser = frame.Display().Browser();
  const QAbstractItemModel& list = *frame.List().model();
  const QAbstractItemModel& tree = *frame.Tree().model();
  const QModelIndexList channel =
      tree.match(tree.index(0, 0), Qt::DisplayRole, QStringLiteral("频道"), 1, Qt::MatchRecursive);
  QCOMPARE(channel.size(), 1);
  const auto unread = [&] { return channel[0].siblingAtColumn(tree_column::kUnread).data().toString(); };
  const auto bold = [&](int row) {
    return list.index(row, list_column::kTitle).data(Qt::FontRole).value<QFont>().bold();
  };
  QCOMPARE(unread(), QStringLiteral("2"));
  // The second item follows the first one's pass closely, so the next pass is not due yet.
  const QString shown[] = {QStringLiteral("1"), QString()};
  for (int row = 0; row < 2; ++row) {
    QVERIFY(bold(row));
    QTest::keyClick(&frame.List(), Qt::Key_Down);
    frame.WaitForDisplays();
    QCoreApplication::processEvents();  // what the display queued, and no timer's wait
    QVERIFY(!bold(row));
    QCOMPARE(unread(), shown[row]);
  }
  QTRY_COMPARE_WITH_TIMEOUT(browser->url().fileName(), kComposedPageName, kWaitMs);
}

void NewsDisplayViewTest::hostileItemRunsNothingAndReadsNothing_data() {
  QTest::addColumn<bool>("wholeDocument");
  QTest::newRow("fragment") << false;
  QTest::newRow("whole document") << true;
}

void NewsDisplayViewTest::hostileItemRunsNothingAndReadsNothing() {
  QFETCH(bool, wholeDocument);
  LocalHttpServer server;
  const QByteArray picture = Picture();
  server.Get("/picture.png", [&picture](const httplib::Request&, httplib::Response& response) {
    response.set_content(picture.toStdString(), "image/png");
  });
  for (const char* path : kForbidden) {
    server.Get(path, [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><head><title>reached</title></head></html>", "text/html");
    });
  }
  server.Start();
  CUiHarness h;
  const std::filesystem::path local = h.Folder() / "local.png";
  std::ofstream(local, std::ios::binary).write(picture.constData(), picture.size());
  const auto at = [&server](const char* path) { return server.Url(path); };
  const std::string body =
      "<p>正文</p>"
      "<script>document.title='script ran';new Image().src='" +
      at("/script") +
      "'</script>"
      "<img src='missing.png' onerror=\"document.title='handler ran';new Image().src='" +
      at("/handler") +
      "'\">"
      "<a id='link' href=\"javascript:document.title='link ran';new Image().src='" +
      at("/link") +
      "'\" style='display:block;width:200px;height:40px'>链接</a>"
      "<iframe src='" +
      at("/frame") + "'></iframe><object data='" + at("/object") +
      "'></object>"
      "<img id='local' src='file://" +
      local.string() +
      "'>"
      "<img id='remote' src='" +
      at("/picture.png") + "'>";
  const std::string refresh = "<meta http-equiv='refresh' content='0;url=" + at("/refresh") + "'>";
  const std::string content =
      wholeDocument ? "<html><head>" + refresh + "<title>整页</title></head><body>" + body + "</body></html>"
                    : body + refresh;
  // A title and an address of SQL and path characters are values like any other.
  const std::string title = "标题'); DELETE FROM news_cont; -- ../../vellora.ncx";
  const std::string address = "http://127.0.0.1:9/a'b\";--/../../../etc/passwd";
  h.AddChannel(kChannel, "频道");
  h.AddItem(title, address, kChannel, content, 1);
  h.AddItem("旧闻", "http://127.0.0.1:9/old", kChannel, "旧", 5);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QCOMPARE(h.ListRows(), 2);
  QWebEngineView* browser = frame.Display().Browser();
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QTRY_COMPARE_WITH_TIMEOUT(browser->url().fileName(), kComposedPageName, kWaitMs);
  // The picture from the server stands after everything else: once it is in, so is the rest.
  QTRY_COMPARE_WITH_TIMEOUT(
      Evaluate(browser->page(), "document.getElementById('remote').naturalWidth").toInt(), 2, kWaitMs);
  QCOMPARE(Evaluate(browser->page(), "document.getElementById('local').naturalWidth").toInt(), 0);
  const QVariantList link =
      Evaluate(browser->page(),
               "(function(){const r=document.getElementById('link').getBoundingClientRect();"
               "return [r.left+r.width/2,r.top+r.height/2];})()")
          .toList();
  QCOMPARE(link.size(), 2);
  const QPoint linkAt(static_cast<int>(link[0].toDouble() * browser->zoomFactor()),
                      static_cast<int>(link[1].toDouble() * browser->zoomFactor()));
  QTest::mouseClick(browser->focusProxy(), Qt::LeftButton, {}, linkAt);
  QTest::qWait(1500);  // a refresh of no delay, a click's script and the frames had their time
  for (const char* path : kForbidden) QVERIFY2(server.Hits(path) == 0, path);
  QCOMPARE(browser->url().fileName(), kComposedPageName);
  QCOMPARE(browser->title(),
           QString(wholeDocument ? "整页" : "标题'); DELETE FROM news_cont; -- ../../vellora.ncx"));
  frame.WaitForDisplays();
  QCOMPARE(h.ReadFlag(address), std::string("Y"));
  QCOMPARE(h.ReadFlag("http://127.0.0.1:9/old"), std::string("N"));
  std::set<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(h.Core().TempFolder())) {
    written.insert(entry.path().filename().string());
  }
  QCOMPARE(written, (std::set<std::string>{"vellora.htm", "vellora.txt"}));
}

// What GB2312 lacks is stored as references: the list shows the characters, and so does the
// browser, which reads the references of the composed page itself.
void NewsDisplayViewTest::referencesShowAsTheirCharactersInTheListAndThePage() {
  CUiHarness h;
  h.AddChannel(kChannel, "频道&#128512;");
  h.AddItem("笑&#x1F600;", "http://127.0.0.1:9/1", kChannel, "<p id='text'>搭&#164578; &amp;#128512;</p>", 1);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QCOMPARE(h.ListRows(), 1);
  const QAbstractItemModel& list = *frame.List().model();
  QCOMPARE(list.index(0, list_column::kTitle).data().toString(), QStringLiteral("笑😀"));
  QCOMPARE(list.index(0, list_column::kPath).data().toString(), QStringLiteral("频道😀"));
  QWebEngineView* browser = frame.Display().Browser();
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QTRY_COMPARE_WITH_TIMEOUT(browser->url().fileName(), kComposedPageName, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(
      Evaluate(browser->page(), "document.getElementById('text').textContent").toString(),
      QStringLiteral("搭𨋢 &#128512;"), kWaitMs);
  QCOMPARE(Evaluate(browser->page(), "document.querySelector('h1').textContent").toString(),
           QStringLiteral("笑😀"));
  QCOMPARE(browser->title(), QStringLiteral("笑😀"));
  frame.WaitForDisplays();
}

// The item points a picture, a style's picture and a prefetch at a watched server on this
// computer. Its channel elsewhere: nothing reaches the server. Its channel on this computer:
// the same page does reach it, so the first case can fail.
void NewsDisplayViewTest::itemPageReachesNoLocalAddressButItsChannels_data() {
  QTest::addColumn<QString>("channel");
  QTest::addColumn<bool>("reached");
  QTest::newRow("channel elsewhere") << "http://news.example.cn/rss.xml" << false;
  QTest::newRow("channel on this computer") << "http://127.0.0.1:9/rss.xml" << true;
}

void NewsDisplayViewTest::itemPageReachesNoLocalAddressButItsChannels() {
  QFETCH(QString, channel);
  QFETCH(bool, reached);
  LocalHttpServer server;
  const QByteArray picture = Picture();
  for (const char* path : {"/img", "/css", "/prefetch"}) {
    server.Get(path, [&picture](const httplib::Request&, httplib::Response& response) {
      response.set_content(picture.toStdString(), "image/png");
    });
  }
  server.Start();
  CUiHarness h;
  h.AddChannel(channel.toStdString(), "频道");
  h.AddItem("探测", "http://news.example.cn/1.htm", channel.toStdString(),
            "<p>正文</p><img id='img' src='" + server.Url("/img") + "'>" +
                "<div style=\"width:20px;height:20px;background:url('" + server.Url("/css") + "')\"></div>" +
                "<link rel='prefetch' href='" + server.Url("/prefetch") + "'>");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QWebEngineView* browser = frame.Display().Browser();
  QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QTRY_VERIFY_WITH_TIMEOUT(browser->url().fileName() == kComposedPageName && !loaded.isEmpty(), kWaitMs);
  if (reached) {
    QTRY_VERIFY_WITH_TIMEOUT(server.Hits("/img") == 1 && server.Hits("/css") == 1, kWaitMs);
    QCOMPARE(Evaluate(browser->page(), "document.getElementById('img').naturalWidth").toInt(), 2);
    return;
  }
  QTest::qWait(1500);  // the page, its style and a prefetch had their time
  for (const char* path : {"/img", "/css", "/prefetch"}) QVERIFY2(server.Hits(path) == 0, path);
  QCOMPARE(Evaluate(browser->page(), "document.getElementById('img').naturalWidth").toInt(), 0);
}

void NewsDisplayViewTest::remotePicturesWaitForAClickWhenTheSettingSaysSo() {
  LocalHttpServer server;
  const QByteArray picture = Picture();
  server.Get("/picture.png", [&picture](const httplib::Request&, httplib::Response& response) {
    response.set_content(picture.toStdString(), "image/png");
  });
  server.Start();
  CUiHarness h;
  WriteFileBytes(h.Folder() / "Quorlane.ini", "[Settings]\nLoadRemoteImages=0\n");
  h.AddChannel(kChannel, "频道");
  for (int i = 1; i <= 2; ++i) {
    h.AddItem("图片 " + std::to_string(i), "http://127.0.0.1:9/p" + std::to_string(i), kChannel,
              "<p>正文</p><img id='remote' alt='图' src='" + server.Url("/picture.png") + "'>", i);
  }
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  QAction* load = frame.Display().LoadImagesAction();
  QWebEngineView* browser = frame.Display().Browser();
  const auto width = [&] {
    return Evaluate(browser->page(), "document.getElementById('remote').naturalWidth").toInt();
  };
  for (int shown = 1; shown <= 2; ++shown) {
    QTest::keyClick(&frame.List(), Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QString("图片 %1").arg(shown), kWaitMs);
    frame.WaitForDisplays();
    // Each item's pictures wait for their own click.
    QTRY_VERIFY_WITH_TIMEOUT(load->isVisible(), kWaitMs);
    QCOMPARE(server.Hits("/picture.png"), shown - 1);
    QCOMPARE(width(), 0);
    load->trigger();
    QVERIFY(!load->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(server.Hits("/picture.png"), shown, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(width(), 2, kWaitMs);
  }
}

void NewsDisplayViewTest::searchFormIsTheChosenServicesWithTheProgramsLogo_data() {
  QTest::addColumn<QString>("service");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("field");
  QTest::newRow("as it was") << ""
                             << "http://www.google.com/custom"
                             << "q";
  QTest::newRow("百度") << "百度"
                        << "https://www.baidu.com/s"
                        << "wd";
  QTest::newRow("none") << "不显示搜索栏"
                        << ""
                        << "";
}

void NewsDisplayViewTest::searchFormIsTheChosenServicesWithTheProgramsLogo() {
  QFETCH(QString, service);
  QFETCH(QString, action);
  QFETCH(QString, field);
  CUiHarness h;
  h.AddChannel(kChannel, "频道");
  h.AddItem("新闻", "http://127.0.0.1:9/n", kChannel, "<p>正文</p>");
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  if (!service.isEmpty()) {
    CSettingsDlg dialog(h.App().Settings(), &frame);
    auto* services = dialog.findChild<QComboBox*>("searchService");
    QVERIFY(services != nullptr);
    QCOMPARE(services->currentIndex(), 0);  // the service of the form as it was
    services->setCurrentIndex(services->findText(service));
    QVERIFY(services->currentIndex() > 0);
    dialog.accept();
  }
  QWebEngineView* browser = frame.Display().Browser();
  QTest::keyClick(&frame.List(), Qt::Key_Down);
  QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QString("新闻"), kWaitMs);
  const QString form = "document.forms.length ? document.forms[0]";
  QCOMPARE(Evaluate(browser->page(), form + ".action : ''").toString(), action);
  if (action.isEmpty()) return;
  QCOMPARE(Evaluate(browser->page(), form + ".elements[0].name : ''").toString(), field);
  // The logo is one of the program's resources, and it is there.
  QVERIFY(
      Evaluate(browser->page(), "document.forms[0].querySelector('img').src").toString().startsWith("res:"));
  QTRY_VERIFY_WITH_TIMEOUT(
      Evaluate(browser->page(), "document.forms[0].querySelector('img').naturalWidth").toInt() > 0, kWaitMs);
}

QUORLANE_UI_TEST_MAIN(NewsDisplayViewTest)
#include "news_display_view_test.moc"
