// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/report_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>

#include "core/reports/report_event_queue.h"

namespace quorlane {
namespace {

// Replays the events as a front end would, to check that they describe the model exactly.
class Mirror : public ReportListener {
 public:
  // Each row index refers to the list as the earlier events left it, so events must arrive in
  // order and none may be missing. There is no lock here: when several threads write, the mirror
  // relies on the model to deliver one event at a time.
  void OnReportEvent(ReportEvent&& e) override {
    using Kind = ReportEvent::Kind;
    switch (e.kind) {
      case Kind::kCleared:
        rows.clear();
        break;
      case Kind::kInserted:
        // A row equal to the current size appends; anything larger would be outside the vector.
        rows.insert(rows.begin() + e.row, e.rowData);
        break;
      case Kind::kCellChanged:
        rows[e.row].cells.Set(e.column, e.text);
        break;
      case Kind::kRowChanged:
        rows[e.row] = e.rowData;
        break;
      case Kind::kReordered:
        // A reordering brings the complete rows, so the mirror needs neither the sort column nor
        // the way ties were settled.
        rows = e.whole->rows;
        break;
      case Kind::kExpanded:
        for (auto& r : rows) r.expanded = true;
        break;
      default:
        break;
    }
    // Counts kinds that the switch skips too, so a test can tell one combined event from several.
    ++events;
  }
  std::vector<ReportRow> rows;
  int events = 0;
};

// Reads row by row in separate calls, so the result is consistent only while nobody else changes
// the model.
std::vector<std::string> Column(const CReportModel& model, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < model.RowCount(); ++i) texts.push_back(model.Text(i, column));
  return texts;
}

TEST(ReportModelTest, LayoutStringRoundTripsAndBadLayoutsAreIgnored) {
  CReportModel model(CReportModel::Mode::kList);
  for (int w : {20, 100, 50, 50, 0}) model.DefineColumn("c", w);
  model.SetShownColumns({0, 2, 1, 3});
  const std::string layout = model.LayoutString();
  // The pair is 5 defined columns and 4 shown ones; then come the five widths, 20 to 0, and last
  // the shown columns in display order, 0 2 1 3.
  EXPECT_EQ(layout, "(5,4) 20 100 50 50 0 0 2 1 3");

  CReportModel other(CReportModel::Mode::kList);
  for (int i = 0; i < 5; ++i) other.DefineColumn("c", 10);
  ASSERT_TRUE(other.ApplyLayoutString(layout));
  EXPECT_EQ(other.LayoutString(), layout);

  // Refused are a column count other than the model's five, no shown columns, too few widths, and
  // a shown column 9 where the highest is 4.
  const char* ignored[] = {"(4,4) 1 2 3 4 0 1 2 3", "(5,0) 1 2 3 4 5",    "", "garbage",
                           "(5,2) 1 2 3",           "(5,2) 1 2 3 4 5 0 9"};
  for (const char* bad : ignored) {
    EXPECT_FALSE(other.ApplyLayoutString(bad)) << bad;
    // A refused string must leave the former layout whole, so nothing may be applied before the
    // entire string has been checked.
    EXPECT_EQ(other.LayoutString(), layout) << bad;
  }
}

// Rows lie parent first, followed by its whole subtree. A returned index holds only until the next
// insertion above it: Sport gets row 1, then World takes row 1 and pushes Sport to 2.
TEST(ReportModelTest, TreeRowsStayInDisplayOrderWithTheirParents) {
  CReportModel tree(CReportModel::Mode::kTree);
  for (int i = 0; i < 5; ++i) tree.DefineColumn("c", 10);
  const int news = tree.InsertChild(-1, false, "News", 5, false, 0);
  const int sport = tree.InsertChild(-1, false, "Sport", 5, false, 0);
  const int world = tree.InsertChild(news, false, "World", 5, false, 0);
  EXPECT_EQ(world, 1);
  // The inner call runs first and returns the row of x, which then serves as the parent of y.
  tree.InsertChild(tree.InsertChild(-1, false, "x", 1, false, 0), false, "y", 1, false, 0);
  const int asia = tree.InsertChild(1, false, "Asia", 1, false, 0);
  tree.InsertChild(0, false, "Local", 1, false, 0);  // after News's whole subtree
  // Inserting at the very front moves all rows down by one, so stored parent indexes must move
  // too: Asia goes from row 2 with parent 1 to row 3 with parent 2.
  tree.InsertChild(-1, true, "Quorlane", 5, false, 0);
  (void)sport;
  (void)asia;
  EXPECT_EQ(Column(tree, 0),
            (std::vector<std::string>{"Quorlane", "News", "World", "Asia", "Local", "Sport", "x", "y"}));
  EXPECT_EQ(tree.Parent(3), 2);  // Asia in World
  EXPECT_EQ(tree.Parent(2), 1);
  EXPECT_EQ(tree.Parent(4), 1);
  EXPECT_EQ(tree.Parent(1), -1);
  EXPECT_EQ(tree.Parent(7), 6);
  EXPECT_EQ(tree.InsertChild(42, false, "bad", 1, false, 0), -1);
}

// The times are inserted out of order, and their fixed-width form makes text order equal time
// order.
TEST(ReportModelTest, HeaderClickSortsAscendingFirstThenTheOtherWayAndKeepsTheSelection) {
  CReportModel list(CReportModel::Mode::kList);
  for (int i = 0; i < 5; ++i) list.DefineColumn("c", 10);
  Mirror mirror;
  list.SetListener(&mirror);
  const char* times[] = {"2005-03-01 10:00:00", "2005-03-01 08:00:00", "2005-03-02 00:00:00"};
  for (const char* t : times) {
    const int row = list.InsertRow(list.RowCount(), "", 3, true, 2);
    list.SetText(row, 3, t);
  }
  // The selection belongs to the row and not to its position: the 10:00 row is selected at 0 and
  // must be found at 1 once the 08:00 row sorts before it.
  list.SelectOnly(0);
  list.SortBy(3);
  EXPECT_TRUE(list.SortAscending());
  EXPECT_EQ(Column(list, 3), (std::vector<std::string>{times[1], times[0], times[2]}));
  EXPECT_EQ(list.FirstSelected(), 1);
  list.SortBy(3);
  EXPECT_FALSE(list.SortAscending());
  EXPECT_EQ(Column(list, 3), (std::vector<std::string>{times[2], times[0], times[1]}));
  // A different column starts ascending again, although the last sort was descending.
  list.SortBy(1);
  EXPECT_TRUE(list.SortAscending());
  EXPECT_EQ(list.SortColumn(), 1);
  ASSERT_EQ(mirror.rows.size(), 3u);
  // Column 1 holds equal texts in all rows, so this also checks that the mirror has the same order
  // among ties.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mirror.rows[i].cells, list.Row(i).cells);
}

TEST(ReportModelTest, EventsLetAMirrorFollowEveryChangeFromManyThreads) {
  CReportModel list(CReportModel::Mode::kList);
  for (int i = 0; i < 5; ++i) list.DefineColumn("c", 10);
  Mirror mirror;
  list.SetListener(&mirror);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&list, t] {
      for (int i = 0; i < 200; ++i) {
        const int row = list.InsertRow(0, "", 3, true, 2);
        // Another thread may insert at 0 between these calls, so the index can already mean
        // someone else's row. The texts are therefore unpredictable, and the test compares the
        // mirror with the model instead of with expected values.
        list.SetText(row, 1, "t" + std::to_string(t) + "-" + std::to_string(i));
        list.SetBold(row, false);
      }
    });
  }
  // Joining first means the model and the unlocked mirror can be read without a race.
  for (auto& w : writers) w.join();
  ASSERT_EQ(list.RowCount(), 800);
  ASSERT_EQ(mirror.rows.size(), 800u);
  for (int i = 0; i < 800; ++i) {
    EXPECT_EQ(mirror.rows[i].cells, list.Row(i).cells);
    EXPECT_EQ(mirror.rows[i].bold, list.Bold(i));
  }
  list.DeleteAllRows();
  EXPECT_TRUE(mirror.rows.empty());
  EXPECT_EQ(list.FirstSelected(), -1);
}

TEST(ReportModelTest, AMirrorThatStartsListeningDuringWritesEndsEqual) {
  CReportModel list(CReportModel::Mode::kList);
  for (int i = 0; i < 5; ++i) list.DefineColumn("c", 10);
  std::thread writer([&list] {
    // Two of three rows go to the end and every third to the front, which shifts the rows that the
    // snapshot already holds. RowCount is still exact at the insertion because this is the only
    // writer.
    for (int i = 0; i < 2000; ++i)
      list.SetText(list.InsertRow(i % 3 == 0 ? 0 : list.RowCount(), "", 3, true, 2), 1, std::to_string(i));
  });
  while (list.RowCount() < 100) std::this_thread::yield();
  // Events wait, as they wait for the desktop's views, and are applied after the snapshot.
  CReportEventQueue waiting;
  struct Queueing : ReportListener {
    explicit Queueing(CReportEventQueue& queue) : queue_(queue) {}
    void OnReportEvent(ReportEvent&& e) override { (void)queue_.Push(std::move(e)); }
    CReportEventQueue& queue_;
  } queueing(waiting);
  Mirror mirror;
  // Taking the snapshot and starting to listen must be one step. A change falling between the two
  // would be missing from the mirror, or would be applied twice.
  mirror.rows = list.Listen(&queueing).rows;
  // The queue is emptied only after the writer has ended, so that a single Take gets all remaining
  // events.
  writer.join();
  for (ReportEvent& e : waiting.Take(SIZE_MAX)) mirror.OnReportEvent(std::move(e));
  ASSERT_EQ(mirror.rows.size(), 2000u);
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(mirror.rows[i].cells, list.Row(i).cells) << i;
}

TEST(ReportModelTest, ARowChangedInSeveralWaysIsOneEventAndKeepsTheSortCount) {
  CReportModel list(CReportModel::Mode::kList);
  for (int i = 0; i < 3; ++i) list.DefineColumn("c", 10);
  list.SetSort(1, true);
  Mirror mirror;
  list.SetListener(&mirror);
  for (const char* key : {"a", "b", "c"})
    list.SetText(list.InsertRow(list.RowCount(), "", 0, false, 0), 1, key);
  const int before = mirror.events;
  // The callback makes three changes under one call, and the listener hears of them once, with the
  // finished row.
  list.ChangeRow(0, [](ReportRow& row) {
    row.cells.Set(1, "z");
    row.cells.Set(2, "count");
    row.bold = true;
  });
  EXPECT_EQ(mirror.events, before + 1);
  EXPECT_EQ(mirror.rows[0].cells, (CellTexts{"", "z", "count"}));
  // The row is not moved: z, b, c stays as it is and only counts as unsorted. Setting the first
  // key back to a makes it a, b, c, which must count as sorted again without a new sort.
  EXPECT_FALSE(list.IsSortedBySortColumn());
  list.ChangeRow(0, [](ReportRow& row) { row.cells.Set(1, "a"); });
  EXPECT_TRUE(list.IsSortedBySortColumn());
  EXPECT_EQ(list.Text(0, 2), "count");
  EXPECT_TRUE(list.Bold(0));
  // For a missing row the callback must not run at all, as it would have no row to work on.
  list.ChangeRow(7, [](ReportRow&) { FAIL() << "no such row"; });
}

TEST(ReportModelTest, BadRowsAndColumnsAreHarmless) {
  CReportModel list(CReportModel::Mode::kList);
  list.DefineColumn("c", 10);
  // An empty list accepts an insertion only at row 0; row 1 would leave a gap.
  EXPECT_EQ(list.InsertRow(1, "x", 0, false, 0), -1);
  EXPECT_EQ(list.InsertRow(1, ReportRow{}), -1);
  ReportRow wide;
  wide.cells = {"a", "b", "c"};  // one column defined: the rest is dropped
  ASSERT_EQ(list.InsertRow(0, wide), 0);
  EXPECT_EQ(list.Row(0).cells, CellTexts{"a"});
  list.DeleteAllRows();
  EXPECT_EQ(list.Text(0, 0), "");
  // Writes to rows that do not exist are dropped, and reads give a default instead of failing.
  list.SetText(5, 0, "x");
  list.SetBold(-1, true);
  EXPECT_EQ(list.ItemData(3), 0);
  list.InsertRow(0, "a", 0, false, 0);
  EXPECT_EQ(list.Text(0, 3), "");
  list.SelectOnly(9);
  EXPECT_EQ(list.FirstSelected(), -1);
}

// Holds the events as the desktop does until its thread takes them.
class Queued : public ReportListener {
 public:
  void OnReportEvent(ReportEvent&& e) override { queue.Push(std::move(e)); }
  // Replays up to `most` waiting events into the mirror; how many there were.
  size_t Deliver(Mirror& mirror, size_t most = SIZE_MAX) {
    // What exceeds the limit stays queued for the next delivery. Folding happens in the queue, so
    // the count returned can be lower than the number of changes made.
    std::vector<ReportEvent> events = queue.Take(most);
    for (ReportEvent& e : events) mirror.OnReportEvent(std::move(e));
    return events.size();
  }
  CReportEventQueue queue;
};

void ExpectSameRows(const Mirror& mirror, const CReportModel& model) {
  // The size check ends this helper before the loop could index past a shorter mirror.
  ASSERT_EQ(mirror.rows.size(), static_cast<size_t>(model.RowCount()));
  for (int i = 0; i < model.RowCount(); ++i) {
    const ReportRow row = model.Row(i);
    EXPECT_EQ(mirror.rows[i].cells, row.cells) << i;
    EXPECT_EQ(mirror.rows[i].bold, row.bold) << i;
    EXPECT_EQ(mirror.rows[i].image, row.image) << i;
    EXPECT_EQ(mirror.rows[i].itemData, row.itemData) << i;
  }
}

// A list of four columns whose events wait in a queue before they reach the mirror.
class ReportEventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Columns are defined before the listener is set, so the queue starts with nothing from the
    // setup.
    for (int i = 0; i < 4; ++i) list.DefineColumn("c", 10);
    list.SetListener(&queued);
  }
  CReportModel list{CReportModel::Mode::kList};
  Queued queued;
  Mirror mirror;
};

TEST_F(ReportEventQueueTest, FoldedEventsLeaveTheMirrorAsEveryEventWould) {
  // A fixed seed repeats the same steps in each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int step = 0; step < 50000; ++step) {  // on a few rows, so that events meet
    const int rows = list.RowCount();
    // With an empty list row 0 does not exist, so changes to a missing row are tried as well.
    const int row = rows == 0 ? 0 : static_cast<int>(random() % rows);
    const std::string text = std::to_string(random() % 5);
    // Five of the twelve values, 2 and 8 to 11, fall to the default, so text changes dominate and
    // often hit a cell that already has one waiting.
    switch (random() % 12) {
      case 0:
        if (rows < 6) list.InsertRow(static_cast<int>(random() % (rows + 1)), text, 1, false, 0);
        break;
      case 1:
        if (rows < 6) list.InsertRow(rows, text, 1, false, 0);
        break;
      case 3:
        list.SetBold(row, random() % 2 == 0);
        break;
      case 4:
        list.SetImage(row, static_cast<int>(random() % 3));
        break;
      case 5:
        list.SetItemData(row, step);
        break;
      case 6:
        // Sorting is kept rare, as is clearing below, to let longer runs of row changes build up
        // between them.
        if (random() % 50 == 0) list.SortBy(static_cast<int>(random() % 4));
        break;
      case 7:
        if (random() % 100 == 0) list.DeleteAllRows();
        break;
      default:
        list.SetText(row, static_cast<int>(random() % 4), text);
        break;
    }
    // About one step in eight takes 0 to 3 events, so a backlog remains and folding is tested
    // against a queue that has been partly emptied.
    if (random() % 8 == 0) queued.Deliver(mirror, random() % 4);
  }
  queued.Deliver(mirror);
  EXPECT_TRUE(queued.queue.Empty());
  ExpectSameRows(mirror, list);
}

TEST_F(ReportEventQueueTest, ARowFilledAfterItsInsertionAndRepeatedCountsTravelAsOneEvent) {
  for (int i = 0; i < 100; ++i) {  // as a list load announces its rows
    const int row = list.InsertRow(list.RowCount(), "", 1, true, 2);
    list.SetItemData(row, i);
    for (int c = 1; c < 4; ++c) list.SetText(row, c, "cell " + std::to_string(i));
  }
  // Each row had five changes: the insertion, the item data and three texts. All 500 must have
  // folded into the 100 insertions. Delivering them here also empties the queue, so the next
  // changes cannot fold into an insertion.
  EXPECT_EQ(queued.Deliver(mirror), 100u);
  for (int i = 1; i <= 50; ++i) {  // as a channel's counts rise with every stored item
    list.SetText(3, 2, std::to_string(i));
    list.SetText(3, 3, std::to_string(i));
    list.SetBold(3, i % 2 == 0);
  }
  list.SetText(3, 2, "last");
  // The 151 changes touch just two cells and the bold state of row 3, so three events remain,
  // carrying the last values: "last", "50" and bold on.
  EXPECT_EQ(queued.Deliver(mirror), 3u);
  ExpectSameRows(mirror, list);
}

}  // namespace
}  // namespace quorlane
