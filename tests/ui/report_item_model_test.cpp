// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt models that mirror the core's two reports, watched by Qt's own model tester: every
// change the core reports, from whatever thread, must reach the views as consistent signals
// and leave the mirror showing the core's rows.
#include "ui/views/report_item_model.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "core/reports/views.h"
#include "core/runtime/announce.h"
#include "core/runtime/list_loader.h"
#include "core/runtime/record_pipe.h"
#include "store/statements.h"
#include "support/temp_dir.h"
#include "ui/common/gb_text.h"
#include "ui_test_main.h"

using namespace quorlane;

namespace {

// One change of a core report; an empty step is where the user-interface thread applies what
// waits.
using Step = std::function<void(CReportModel&)>;
using Steps = std::vector<Step>;

Step Apply() { return {}; }

ReportRow NewsRow(const std::string& title, const std::string& published) {
  ReportRow row;
  row.cells = {"", title, "A", published, "http://a/" + title};
  row.image = list_image::kUnread;
  row.bold = true;
  row.previewDepth = 2;
  return row;
}

std::string Published(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "2005-02-%02d %02d:%02d:00", 1 + i * 37 % 28, i * 13 % 24, i % 60);
  return text;
}

// At index at, or at the end for -1.
Step Insert(int at, const std::string& title) {
  return [=](CReportModel& list) {
    list.InsertRow(at < 0 ? list.RowCount() : at, NewsRow(title, Published(title.front())));
  };
}

// At the row's place in the sort order, as an announcement puts it.
void Announce(CReportModel& list, const std::string& title, const std::string& published) {
  const std::string url = "http://a/" + title;
  const std::array<std::string_view, 5> keys{"", title, "A", published, url};
  list.InsertSorted(NewsRow(title, published), keys);
}

Step Text(int row, int column, const std::string& text) {
  return [=](CReportModel& report) { report.SetText(row, column, text); };
}

Step Bold(int row, bool bold) {
  return [=](CReportModel& report) { report.SetBold(row, bold); };
}

// As the display marks an item read: one change of the row.
Step MarkRead(int row) {
  return [=](CReportModel& list) {
    list.ChangeRow(row, [](ReportRow& item) {
      item.image = list_image::kRead;
      item.bold = false;
      item.previewDepth = 0;
    });
  };
}

Step Clear() {
  return [](CReportModel& report) { report.DeleteAllRows(); };
}

// A header click.
Step SortBy(int column) {
  return [=](CReportModel& list) { list.SortBy(column); };
}

Step ShowColumns(const std::vector<int>& shown) {
  return [=](CReportModel& report) { report.SetShownColumns(shown); };
}

Step Child(int parent, bool first, const std::string& name) {
  return [=](CReportModel& tree) { tree.InsertChild(parent, first, name, tree_image::kChannel, false, 0); };
}

// Announcements while the items already listed are read and renamed.
Step Announcements(int count) {
  return [=](CReportModel& list) {
    list.SetSort(list_column::kPublished, false);
    for (int i = 0; i < count; ++i) {
      Announce(list, "n" + std::to_string(i), Published(i));
      if (i % 7 == 3) list.SetText(i / 2, list_column::kTitle, "renamed " + std::to_string(i));
      if (i % 11 == 5) MarkRead(i / 3)(list);
    }
  };
}

// A directory of channels whose counts rise again and again, as the result intake raises them.
Step Counting(int rounds) {
  return [=](CReportModel& tree) {
    const int directory = tree.InsertChild(-1, false, "dir", tree_image::kDirectory, false, 0);
    for (int i = 0; i < 8; ++i) Child(directory, i % 2 == 0, "channel " + std::to_string(i))(tree);
    for (int round = 1; round <= rounds; ++round) {
      for (int row = directory + 1; row < tree.RowCount(); ++row) {
        tree.SetText(row, tree_column::kTotal, std::to_string(round * row));
        tree.SetText(row, tree_column::kUnread, std::to_string(round));
        tree.SetBold(row, round % 2 == 1);
      }
      if (round % 10 == 0) Child(directory, true, "late " + std::to_string(round))(tree);
    }
  };
}

// The mirror's rows as a view reaches them, depth first: the core's order.
void CollectRows(const QAbstractItemModel& model, const QModelIndex& parent, std::vector<QModelIndex>& rows) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    rows.push_back(index);
    CollectRows(model, index, rows);
  }
}

void CompareWithCore(const CReportItemModel& mirror, const CReportModel& core) {
  QCOMPARE(mirror.columnCount(), core.ColumnCount());
  for (int column = 0; column < core.ColumnCount(); ++column) {
    QCOMPARE(mirror.headerData(column, Qt::Horizontal).toString(), FromGb(core.Column(column).caption));
    QCOMPARE(mirror.Columns()[column].width, core.Column(column).width);
  }
  QVERIFY(mirror.Shown() == core.ShownColumns());
  QCOMPARE(mirror.SortColumn(), core.SortColumn());
  QCOMPARE(mirror.SortAscending(), core.SortAscending());
  std::vector<QModelIndex> rows;
  CollectRows(mirror, {}, rows);
  QCOMPARE(static_cast<int>(rows.size()), core.RowCount());
  for (int row = 0; row < core.RowCount(); ++row) {
    const QModelIndex& index = rows[row];
    QCOMPARE(mirror.FlatRow(index), row);
    QCOMPARE(mirror.FlatRow(index.parent()), core.Parent(row));
    for (int column = 0; column < core.ColumnCount(); ++column) {
      QCOMPARE(index.siblingAtColumn(column).data().toString(), ShownFromGb(core.Text(row, column)));
    }
    QCOMPARE(index.data(Qt::FontRole).value<QFont>().bold(), core.Bold(row));
  }
}

// A mirror as the views make it, under Qt's tester, which aborts at the first fault.
struct Watched {
  explicit Watched(CReportModel& core) : mirror(core) {
    mirror.SetImages([](int, bool) { return QIcon(); }, tree_column::kStatus);
    mirror.SetToolTips([](const ReportRow& row) { return FromGb(row.cells[0]); });
  }
  CReportItemModel mirror;
  QAbstractItemModelTester tester{&mirror, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The loader's clock.
constexpr TimeValue kNow = 1109642400;

}  // namespace

Q_DECLARE_METATYPE(Steps)

class ReportItemModelTest : public QObject {
  Q_OBJECT

 private slots:
  void eventSequences_data();
  void eventSequences();
  void aListLoadStoppedByTheNextOneWhileTheViewsApplyIt();
  void referencesShowAsTheirCharacters();
};

void ReportItemModelTest::eventSequences_data() {
  QTest::addColumn<bool>("tree");
  QTest::addColumn<bool>("fromWorker");  // the steps run on a thread of their own, the passes meanwhile
  QTest::addColumn<Steps>("steps");
  using list_column::kPublished;
  using list_column::kTitle;
  using tree_column::kTotal;
  using tree_column::kUnread;

  QTest::newRow("list: runs of inserts at the end, at the front and between")
      << false << false
      << Steps{
             Insert(-1, "a0"), Insert(-1, "a1"), Insert(-1, "a2"), Insert(0, "b0"), Insert(0, "b1"),
             Insert(2, "c0"),  Apply(),          Insert(-1, "d0"), Insert(1, "d1"), Insert(1, "d2"),
         };
  QTest::newRow("list: cells and state changed while rows wait, before and after a run")
      << false << false
      << Steps{
             Insert(-1, "a"),       Insert(-1, "b"), Text(1, kTitle, "b2"),
             Bold(1, false),        Insert(0, "c"),  Text(2, kPublished, "x"),
             Text(0, kTitle, "c2"), Apply(),         Text(0, kTitle, "c3"),
             Text(0, kTitle, "c4"), MarkRead(0),     Insert(3, "d"),
             Text(2, kTitle, "a2"), MarkRead(3),     Text(3, kTitle, "d2"),
         };
  QTest::newRow("list: cleared while rows wait")
      << false << false
      << Steps{
             Insert(-1, "a"), Insert(-1, "b"), Apply(),        Insert(-1, "c"), Text(0, kTitle, "a2"),
             Clear(),         Insert(-1, "d"), Insert(0, "e"), Apply(),         Clear(),
         };
  QTest::newRow("list: header clicks reorder the rows between inserts")
      << false << false
      << Steps{
             Insert(-1, "m"),
             Insert(-1, "c"),
             Insert(-1, "x"),
             Insert(-1, "a"),
             [](CReportModel& list) { list.SelectOnly(2); },
             Apply(),
             Insert(-1, "k"),
             SortBy(kTitle),
             Text(0, kTitle, "z"),
             SortBy(kTitle),
             [](CReportModel& list) { Announce(list, "b", "2005-01-01 00:00:00"); },
             Apply(),
             SortBy(kPublished),
         };
  QTest::newRow("list: column layout and a column defined over standing rows")
      << false << false
      << Steps{
             Insert(-1, "a"),
             Insert(-1, "b"),
             [](CReportModel& list) { list.SetColumnWidth(kTitle, 300); },
             ShowColumns({0, 3, 1}),
             Apply(),
             [](CReportModel& list) { QVERIFY(list.ApplyLayoutString("(5,4) 20 100 50 80 0 0 1 2 3")); },
             Insert(1, "c"),
             [](CReportModel& list) { list.DefineColumn("extra", 30); },
             Text(0, 5, "new cell"),
             Apply(),
             Text(1, 5, "another"),
         };
  QTest::newRow("list: announcements from a worker") << false << true << Steps{Announcements(600)};
  QTest::newRow("tree: built, counted, grown and built again")
      << true << false
      << Steps{
             Child(-1, false, "dir A"),
             Child(0, false, "ch 1"),
             Child(0, false, "ch 2"),
             Child(-1, false, "dir B"),
             Child(3, true, "sub"),
             Child(4, false, "ch 3"),
             Apply(),
             Text(1, kTotal, "3"),
             Text(1, kUnread, "2"),
             Bold(1, true),
             [](CReportModel& tree) { tree.SetStateImage(5, tree_image::kRss); },
             [](CReportModel& tree) { tree.ExpandAll(); },
             Apply(),
             Text(2, kTotal, "1"),
             Child(0, true, "ch 0"),
             Text(3, kTotal, "9"),
             Child(4, false, "ch 4"),
             Apply(),
             Clear(),
             Child(-1, false, "Quorlane"),
             Child(-1, false, "dir C"),
             Child(1, false, "ch 5"),
             Text(2, kUnread, "1"),
         };
  QTest::newRow("tree: counts raised from a worker") << true << true << Steps{Counting(60)};
}

void ReportItemModelTest::eventSequences() {
  QFETCH(bool, tree);
  QFETCH(bool, fromWorker);
  QFETCH(Steps, steps);
  ViewModels views;
  CReportModel& core = tree ? views.channelTree : views.newsList;
  Watched watched(core);
  CReportItemModel& mirror = watched.mirror;
  if (fromWorker) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (const Step& step : steps) {
        if (step) step(core);
      }
      done = true;
    });
    while (!done) mirror.ApplyPending();
    worker.join();
  } else {
    for (const Step& step : steps) {
      if (step) {
        step(core);
        continue;
      }
      mirror.ApplyPending();
      CompareWithCore(mirror, core);
      if (QTest::currentTestFailed()) return;
    }
  }
  mirror.ApplyPending();
  CompareWithCore(mirror, core);
}

// The list loader reads on its own thread and announces on another; the next load, asked for
// while the first is announcing, stops it and empties the list while the views are still
// taking in its rows. The tree's counts are reset and raised from the loader's thread too.
void ReportItemModelTest::aListLoadStoppedByTheNextOneWhileTheViewsApplyIt() {
  // Twice what a load reads ahead of its announcer (the batch being announced, those waiting
  // and the one being filled), so that the first load is still running when its first rows
  // are seen.
  constexpr int kItems = 2 * (CRecordPipe::kBatchesWaiting + 2) * CRecordPipe::kRecordsPerBatch;
  constexpr int kRecent = 40;
  quorlane::testing::TempDir dir;
  SharedLocks locks;
  CSilentDiagnostics diagnostics;
  CStoreFailureLog failures{diagnostics};
  Ovalith::Database news;
  news.Open(dir.File("webhtml.ncx"));
  {
    CLockGuard database(locks.database);
    EnsureNewsTables(database, news, diagnostics);
    BeginTransaction(database, news);
    for (int i = 0; i < kItems; ++i) {
      // The first few within the last hour, the others spread over the year.
      const TimeValue published = kNow - (i < kRecent ? i * 60 : 7200 + static_cast<TimeValue>(i) * 9001);
      const std::string source = i % 3 == 0 ? "http://b/" : "http://a/";
      const std::string title = Utf8ToGb("新闻 ") + std::to_string(i);
      const std::string url = source + std::to_string(i);
      QVERIFY(StoreNewsItemRow(news, locks.database,
                               {title, url, FormatTimestamp(published), source, "content"}));
    }
    CommitTransaction(database, news);
  }
  ViewModels views;
  for (const char* url : {"http://a/", "http://b/"}) {
    const int row = views.channelTree.InsertChild(-1, false, url, tree_image::kChannel, false, 0);
    views.channelTree.SetText(row, tree_column::kAddress, url);
  }
  Watched list(views.newsList);
  Watched tree(views.channelTree);
  SortNewestFirst(views.newsList);

  CCurrentChannel current;
  std::atomic<int> window{4};
  std::atomic<bool> ready{false};
  CListLoader loader{
      {locks, news, views, current, window, ready, failures, diagnostics, [] { return kNow; }}};
  auto applyBoth = [&] {
    list.mirror.ApplyPending();
    tree.mirror.ApplyPending();
  };

  QVERIFY(loader.Start(std::nullopt));
  for (bool asked = false; !asked;) {
    std::this_thread::yield();  // to the announcer
    // Held, the view lock keeps the announcer from going on while the views take in the rows
    // so far and the next load is asked for.
    CLockGuard view(locks.view);
    if (views.newsList.RowCount() == 0) continue;
    applyBoth();
    window = 0;
    QVERIFY(loader.Start(std::nullopt));
    asked = true;
  }
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    loader.Wait();
    done = true;
  });
  while (!done) applyBoth();
  waiter.join();
  applyBoth();
  QCOMPARE(views.newsList.RowCount(), kRecent);
  CompareWithCore(list.mirror, views.newsList);
  CompareWithCore(tree.mirror, views.channelTree);
  news.Close();
}

// Stored text keeps what GB2312 lacks as references; the views show the characters, while the
// core's cells keep the GB2312 form that it sorts and compares.
void ReportItemModelTest::referencesShowAsTheirCharacters() {
  ViewLock viewLock;
  ViewModels views;
  Watched list(views.newsList);
  Watched tree(views.channelTree);
  const std::string title = Utf8ToGb("<b>笑</b>&#x1F600; 搭&#164578; &amp;#128512;");
  AnnounceNewsItem(viewLock, views, CCurrentChannel(),
                   MakeNewsItemRecord(title, "http://a/", "http://a/1", "2005-03-01 10:00:00", "N"));
  views.channelTree.InsertChild(-1, false, Utf8ToGb("频道&#128512;&#0;"), tree_image::kChannel, false, 0);
  list.mirror.ApplyPending();
  tree.mirror.ApplyPending();

  QCOMPARE(views.newsList.Text(0, list_column::kTitle), Utf8ToGb("笑&#x1F600; 搭&#164578; &amp;#128512;"));
  const QModelIndex item = list.mirror.index(0, list_column::kTitle);
  QCOMPARE(item.data().toString(), QStringLiteral("笑😀 搭𨋢 &#128512;"));
  QCOMPARE(tree.mirror.index(0, tree_column::kName).data().toString(), QStringLiteral("频道😀&#0;"));
  CompareWithCore(list.mirror, views.newsList);
}

QUORLANE_UI_TEST_MAIN(ReportItemModelTest)
#include "report_item_model_test.moc"
