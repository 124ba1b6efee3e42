// SPDX-License-Identifier: GPL-3.0-or-later
// The search box's full-text mode, driven as a user drives it, against the real core, store and
// index: the items whose text holds the words fill the list and show with the words marked.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QWebEnginePage>
#include <filesystem>

#include "base/codepage.h"
#include "core/display/display_sink.h"
#include "core/reports/views.h"
#include "ui/frame/command_ids.h"
#include "ui_harness.h"
#include "ui_test_main.h"

using namespace quorlane;
using quorlane::testing::CellText;
using quorlane::testing::ClickRow;
using quorlane::testing::CUiHarness;
using quorlane::testing::TreeRow;

namespace {

const std::string kEnergy = "http://127.0.0.1:9/energy.xml";
const std::string kSport = "http://127.0.0.1:9/sport.xml";

// Four items whose titles hold none of the words searched for; newest first the list shows
// 电力新闻 出口 体育 天气.
void AddNews(CUiHarness& h) {
  h.AddChannel(kEnergy, "能源");
  h.AddChannel(kSport, "体育频道");
  h.AddItem("电力新闻", "http://127.0.0.1:9/e1", kEnergy, "<p title=\"煤炭\">今年煤炭价格上涨</p>", 1);
  h.AddItem("出口", "http://127.0.0.1:9/e2", kEnergy, "<p>Coal exports rose; 煤炭 too</p>", 2);
  h.AddItem("体育", "http://127.0.0.1:9/s1", kSport, "<p>足球比赛，煤炭队获胜</p>", 3);
  h.AddItem("天气", "http://127.0.0.1:9/s2", kSport, "<p>晴</p>", 4);
}

QComboBox* SearchBox(CUiHarness& h) { return h.Find<QComboBox>("titleSearchBox"); }
QLineEdit* SearchLine(CUiHarness& h) { return SearchBox(h)->lineEdit(); }

// Types text into the search box and presses Enter; in the full-text mode waits for the search.
// The keys go where the keyboard sends them: to the box, which hands them to its line.
bool Enter(CUiHarness& h, const QString& text) {
  SearchBox(h)->setFocus();
  SearchLine(h)->setText(text);
  QSignalSpy finished(&h.Frame().FullText(), &CFullTextSearch::Finished);
  QTest::keyClick(SearchBox(h), Qt::Key_Return);
  if (h.Frame().Bar().FullText() && !text.trimmed().isEmpty() && !finished.wait(60000)) return false;
  return h.Settle();
}

QStringList ListTitles(CUiHarness& h) {
  const CReportModel& list = h.Core().Views().newsList;
  QStringList titles;
  for (int row = 0; row < list.RowCount(); ++row) titles << CellText(list, row, list_column::kTitle);
  return titles;
}

// Clicks the list's row and returns the page file that the display wrote and shows, as UTF-8.
QString ShowRow(CUiHarness& h, int row) {
  CMainFrame& frame = h.Frame();
  const QString title = CellText(h.Core().Views().newsList, row, list_column::kTitle);
  ClickRow(frame.List(), row);
  if (!QTest::qWaitFor([&] { return frame.Display().Browser()->title() == title; })) return {};
  frame.WaitForDisplays();
  QFile file(DisplayFilesIn(h.Core().TempFolder()).page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromStdString(GbToUtf8(file.readAll().toStdString()));
}

// What the browser shows, as its engine writes it out.
QString ShownHtml(CUiHarness& h) {
  QString html;
  bool written = false;
  h.Frame().Display().Browser()->page()->toHtml([&](const QString& shown) {
    html = shown;
    written = true;
  });
  return QTest::qWaitFor([&] { return written; }) ? html : QString();
}

}  // namespace

class FullTextSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void theModeFindsWordsOfTheTextAndMarksThem();
  void leavingTheModeOrATitleSearchEndsTheMarks();
  void theIndexIsBuiltOrSaysWhyItIsNot();
};

void FullTextSearchTest::theModeFindsWordsOfTheTextAndMarksThem() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // The title search finds none of the words; the key switches the box to the full text.
  QVERIFY(Enter(h, "煤炭"));
  QCOMPARE(h.ListRows(), 0);
  QTest::keyClick(SearchBox(h), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(frame.Bar().FullText());
  QVERIFY(SearchLine(h)->text().isEmpty());  // the title search's list gave way to the whole list
  QVERIFY(h.Settle());
  QCOMPARE(h.ListRows(), 4);
  auto* button = qobject_cast<QToolButton*>(
      frame.Bar().widgetForAction(frame.Commands().Actions(ID_FULL_TEXT_SEARCH).front()));
  QVERIFY(button != nullptr && button->isChecked());
  QCOMPARE(h.Find<QLabel>("searchLabel")->text(), QString("全文检索:"));

  // Every item whose text holds the word, with its channel; a page shown from them marks it in
  // the text, never in the markup.
  QVERIFY(Enter(h, "煤炭"));
  QCOMPARE(h.ListRows(), 3);
  QStringList titles = ListTitles(h);
  titles.sort();
  QCOMPARE(titles, QStringList({"体育", "出口", "电力新闻"}));
  const CReportModel& list = h.Core().Views().newsList;
  const int power = static_cast<int>(ListTitles(h).indexOf("电力新闻"));
  QCOMPARE(CellText(list, power, list_column::kPath), QString("能源"));
  QCOMPARE(list.Image(power), list_image::kUnread);
  QString page = ShowRow(h, power);
  QVERIFY2(page.contains("<p title=\"煤炭\">今年<mark>煤炭</mark>价格上涨</p>"), qPrintable(page));
  QTRY_VERIFY(ShownHtml(h).contains("今年<mark>煤炭</mark>价格上涨"));
  QTRY_COMPARE(list.Image(power), list_image::kRead);  // shown as any item: now read

  // Latin words in any letter case; the current channel narrows the search.
  QVERIFY(Enter(h, "COAL"));
  QCOMPARE(ListTitles(h), QStringList({"出口"}));
  QVERIFY(ShowRow(h, 0).contains("<mark>Coal</mark> exports rose; 煤炭 too"));
  ClickRow(frame.Tree(), TreeRow(h.Core().Views().channelTree, "体育频道"));
  QVERIFY(h.Settle());
  QCOMPARE(h.ListRows(), 2);
  QVERIFY(Enter(h, "煤炭"));
  QCOMPARE(ListTitles(h), QStringList({"体育"}));

  // Nothing found empties the list and says so; an emptied box lists the channel's items again.
  QVERIFY(Enter(h, "石油"));
  QCOMPARE(h.ListRows(), 0);
  QCOMPARE(frame.Status().currentMessage(), QString("没有找到"));
  QVERIFY(Enter(h, ""));
  QCOMPARE(ListTitles(h), QStringList({"体育", "天气"}));
  QVERIFY(!ShowRow(h, 0).contains("<mark>"));
}

void FullTextSearchTest::leavingTheModeOrATitleSearchEndsTheMarks() {
  CUiHarness h;
  AddNews(h);
  QVERIFY(h.Start());
  CMainFrame& frame = h.Frame();
  // The last one leaves the title mode behind.
  const std::pair<const char*, std::function<void()>> endings[] = {
      {"a new time window",
       [&] {
         QComboBox* window = h.Find<QComboBox>("timeWindowBox");
         window->setFocus();
         QTest::keyClick(window, Qt::Key_Down);
       }},
      {"the mode left", [&] { QVERIFY(frame.Commands().Execute(ID_FULL_TEXT_SEARCH)); }},
  };
  for (const auto& [ending, end] : endings) {
    if (!frame.Bar().FullText()) QVERIFY(frame.Commands().Execute(ID_FULL_TEXT_SEARCH));
    QVERIFY(Enter(h, "煤炭"));
    QCOMPARE(h.ListRows(), 3);
    end();
    QVERIFY(h.Settle());
    QVERIFY2(h.ListRows() == 4, ending);
    QVERIFY2(SearchLine(h)->text().isEmpty(), ending);
    const int row = static_cast<int>(ListTitles(h).indexOf("体育"));
    QVERIFY2(!ShowRow(h, row).contains("<mark>"), ending);
  }
  QVERIFY(!frame.Bar().FullText());
  QCOMPARE(h.Find<QLabel>("searchLabel")->text(), QString("标题检索:"));
  // Back in the title mode the box searches the titles as before.
  QVERIFY(Enter(h, "天气"));
  QCOMPARE(ListTitles(h), QStringList({"天气"}));
}

void FullTextSearchTest::theIndexIsBuiltOrSaysWhyItIsNot() {
  for (const bool usable : {true, false}) {
    CUiHarness h;
    AddNews(h);
    if (!usable) std::filesystem::create_directories(h.Folder() / "search.db" / "in-the-way");
    QVERIFY(h.Start());
    CMainFrame& frame = h.Frame();
    QVERIFY(frame.Commands().Execute(ID_FULL_TEXT_SEARCH));
    QSignalSpy messages(&frame.Status(), &QStatusBar::messageChanged);
    QVERIFY(Enter(h, "煤炭"));
    if (usable) {
      // The first search builds the index of the items stored before it, and says so meanwhile.
      QCOMPARE(h.ListRows(), 3);
      QVERIFY(!messages.isEmpty());
      QCOMPARE(messages.front().front().toString(), QString("正在建立全文索引..."));
      QVERIFY(frame.Status().currentMessage().isEmpty());
    } else {
      // The list stays as it was; the status bar says why.
      QCOMPARE(h.ListRows(), 4);
      QVERIFY2(frame.Status().currentMessage().startsWith("全文索引不可用："),
               qPrintable(frame.Status().currentMessage()));
    }
  }
}

QUORLANE_UI_TEST_MAIN(FullTextSearchTest)
#include "full_text_search_test.moc"
