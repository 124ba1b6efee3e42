// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/announce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/codepage.h"
#include "core/reports/channel_tree.h"
#include "core/reports/title_text.h"

namespace quorlane {
namespace {

// Checks how news item records become rows of the news list and counts on the channel tree. Each
// fixture test starts with fresh view models, one view lock and no channel selected; it typically
// shows a stored channel tree, announces records and reads cells, bold state and counts back from
// the models. The tree has to be shown before announcing wherever paths or counts are checked,
// since both depend on its channels. Title cleaning is tested without the fixture, and the search
// for an insert position runs on a report model of its own, compared with a plain scan.
class AnnounceTest : public ::testing::Test {
 protected:
  // The time comes before the address here, while MakeNewsItemRecord takes the address first. Both
  // are string views, so a swap would still compile. The flag "N" gives an unread item and "Y" a
  // read one.
  void Announce(std::string_view title, std::string_view source, std::string_view time, std::string_view url,
                std::string_view flag = "N") {
    AnnounceNewsItem(lock, views, current, MakeNewsItemRecord(title, source, url, time, flag));
  }
  std::vector<std::string> ListColumn(int column) const {
    std::vector<std::string> texts;
    for (int i = 0; i < views.newsList.RowCount(); ++i) texts.push_back(views.newsList.Text(i, column));
    return texts;
  }
  // The guard is a temporary, so the lock is held just until ShowChannelTree returns and is free
  // again when a test goes on to announce with the same lock.
  void ShowTree(const StoredChannelTree& stored) { ShowChannelTree(CLockGuard(lock), views, stored); }

  ViewLock lock;
  ViewModels views;
  CCurrentChannel current;
};

TEST(ListTitleTest, ShowsWhatTitleTextShowsAndViewsATitleThatCleaningLeavesAlone) {
  struct Case {
    std::string_view title;
    // True where ListTitle has to return a view of the title's own bytes instead of a cleaned
    // text.
    bool asStored;
  };
  const Case cases[] = {
      {"", true},
      {"a b", true},
      {"\xD0\xC2\xCE\xC5 x", true},
      {"a  b", false},
      {" a", false},
      {"a ", false},
      {"a\tb", false},
      {"a\nb", false},
      {"a\rb", false},
      {"a\fb", false},
      {"a<b>c", false},
      {"a < b", false},  // no tag, yet not viewed: only TitleText knows
      {"a &amp; b", false},
      {"a & b", false},
  };
  for (const Case& c : cases) {
    // The cleaned text may live in this string, so it has to outlast the view in shown.
    std::string decoded;
    const std::string_view shown = ListTitle(c.title, decoded);
    EXPECT_EQ(shown, TitleText(c.title)) << c.title;
    // Equal texts cannot tell a view from a copy, so the addresses are compared. "a b" has to come
    // back at its own address, while "a  b" must not.
    EXPECT_EQ(shown.data() == c.title.data(), c.asStored) << c.title;
  }
}

// TakeAll reads the paths of the whole tree in one go. The address that stands in two places gets
// the path of its row inside A, as that row comes first; the row at the top level would have given
// just "twice".
TEST_F(AnnounceTest, PathsTakenAtOnceAreThoseOfTheFirstRowOfEachAddress) {
  ShowTree({{{"A", "00000001", "00000000"}},
            {{"http://twice/", "twice", "00000001"},
             {"http://twice/", "twice", ""},
             {"http://other/", "other", ""}}});
  CChannelPaths paths;
  paths.TakeAll(CLockGuard(lock), views.channels);
  EXPECT_EQ(paths.Taken("http://twice/"), "A" + std::string(kPathSeparator) + "twice");
  EXPECT_EQ(paths.Taken("http://other/"), "other");
  // Asking again gives the same answer, so a lookup does not use up the path.
  EXPECT_EQ(paths.Taken("http://twice/"), "A" + std::string(kPathSeparator) + "twice");
  // An address without a row in the tree has an empty path.
  EXPECT_EQ(paths.Taken("http://none/"), "");
}

TEST_F(AnnounceTest, NewRowGoesBetweenOlderAndNewerInBothDirections) {
  struct Case {
    bool ascending;
    std::vector<std::string> rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false,
       {"2005-03-01 10:00:00", "2005-03-01 08:00:00"},
       {"2005-03-01 10:00:00", "2005-03-01 09:00:00", "2005-03-01 08:00:00"}},
      {true,
       {"2005-03-01 08:00:00", "2005-03-01 10:00:00"},
       {"2005-03-01 08:00:00", "2005-03-01 09:00:00", "2005-03-01 10:00:00"}},
  };
  for (const Case& c : cases) {
    views.newsList.DeleteAllRows();
    // The direction is set while the list is empty, and the rows below are then appended in that
    // same order, so the list is sorted by the time the item arrives.
    views.newsList.SetSort(list_column::kPublished, c.ascending);
    for (const std::string& t : c.rows) {
      const int row = views.newsList.InsertRow(views.newsList.RowCount(), "", 3, true, 2);
      views.newsList.SetText(row, list_column::kPublished, t);
    }
    // 09:00 lies between 08:00 and 10:00, so the row has to land at index 1 in either direction.
    Announce("t", "http://a/", "2005-03-01 09:00:00", "http://a/1");
    EXPECT_EQ(ListColumn(list_column::kPublished), c.expected);
  }
}

// Compares InsertPosition with a plain scan on 200 random lists. The result has to be the same on
// sorted and unsorted lists, because an unsorted one still needs the position that the scan would
// give.
TEST_F(AnnounceTest, BisectionFindsTheScanRowOnSortedListsAndTheScanServesUnsortedOnes) {
  // The fixed seed makes every run build the same lists, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    CReportModel list(CReportModel::Mode::kList);
    for (int i = 0; i < 5; ++i) list.DefineColumn("c", 1);
    const bool ascending = round % 2 == 0;
    list.SetSort(3, ascending);
    // Between 0 and 29 rows, so empty lists and lists of one row can occur too.
    const int rows = static_cast<int>(random() % 30);
    for (int i = 0; i < rows; ++i) {
      // Six letters for up to 29 rows produce many equal texts, which is where a bisection can
      // easily end on the wrong side.
      const std::string text(1, static_cast<char>('a' + random() % 6));
      list.SetText(list.InsertRow(list.RowCount(), "", 3, true, 2), 3, text);
    }
    // Rounds 0 and 1 of every four are sorted, 2 and 3 stay as inserted. As even rounds are
    // ascending, each mix of direction and order comes up 50 times.
    if (round % 4 < 2) {
      list.SortBy(3);
      list.SortBy(3);  // the second click restores the recorded direction
    }
    std::vector<std::string> texts;
    for (int i = 0; i < list.RowCount(); ++i) texts.push_back(list.Text(i, 3));
    // Worked out from the texts and not from the round number, since a list left unsorted can
    // still be in order by chance, for instance with one row. Equal neighbours count as ordered in
    // both directions.
    const bool ordered = std::is_sorted(
        texts.begin(), texts.end(), [&](const auto& a, const auto& b) { return ascending ? a < b : b < a; });
    ASSERT_EQ(list.IsSortedBySortColumn(), ordered);
    // "cc" falls between two letters that occur, "g" is above every text and the empty key below
    // every one, so both ends of the list are reached.
    for (const char* key : {"a", "c", "cc", "f", "g", ""}) {
      // The rule: descending, the first row smaller than the key; ascending, below the last one.
      int expected = ascending ? 0 : static_cast<int>(texts.size());
      // With a, c, c, e ascending, the key "c" gives 1, above its equals. With e, c, c, a
      // descending it gives 3, below its equals.
      for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        if (texts[i] >= key) continue;
        if (!ascending) {
          expected = i;
          break;
        }
        // The ascending scan runs on without a break, because on an unsorted list a smaller text
        // may still follow and the last one decides.
        expected = i + 1;
      }
      EXPECT_EQ(list.InsertPosition(3, ascending, key), expected) << key;
    }
  }
}

TEST_F(AnnounceTest, SortednessFollowsInsertsAndEdits) {
  CReportModel& list = views.newsList;  // sorted by publication time, descending
  EXPECT_TRUE(list.IsSortedBySortColumn());
  list.SetText(list.InsertRow(0, "", 3, true, 2), 3, "2");
  list.SetText(list.InsertRow(1, "", 3, true, 2), 3, "1");
  EXPECT_TRUE(list.IsSortedBySortColumn());
  // The column now reads "2", "3", which is no longer descending, although no row was added or
  // moved.
  list.SetText(1, 3, "3");
  EXPECT_FALSE(list.IsSortedBySortColumn());
  // On an unsorted list the announcement follows the scan: first row smaller than the key.
  Announce("t", "s", "25", "u");
  // Times are compared as texts: "2" is smaller than "25", so row 0 is already the first smaller
  // row and the new one goes above it.
  EXPECT_EQ(ListColumn(3), (std::vector<std::string>{"25", "2", "3"}));
  // The edit leaves "25", "2", "0", so the list has to count as sorted again without having been
  // sorted anew.
  list.SetText(2, 3, "0");
  EXPECT_TRUE(list.IsSortedBySortColumn());
}

// The tree rows are A, B, C, the feed inside C and then the other channel, at indexes 0 to 4. The
// checks on counts below rely on these indexes.
TEST_F(AnnounceTest, RowsCarryPathCountsAndBoldAndOnlyTheShownChannelIsListed) {
  ShowTree({{{"A", "00000001", "00000000"}, {"B", "00000002", "00000001"}, {"C", "00000003", "00000002"}},
            {{"http://deep/", "feed", "00000003"}, {"http://other/", "other", ""}}});

  // No channel is selected yet, so the item is listed whatever its source.
  Announce("deep item", "http://deep/", "2005-03-01 10:00:00", "http://deep/1");
  ASSERT_EQ(views.newsList.RowCount(), 1);
  const std::string sep(kPathSeparator);
  // The feed lies in A, B and C, but the path names just the two nearest directories, so A is left
  // out.
  EXPECT_EQ(views.newsList.Text(0, list_column::kPath), "B" + sep + "C" + sep + "feed");
  EXPECT_TRUE(views.newsList.Bold(0));
  EXPECT_EQ(views.newsList.Row(0).image, list_image::kUnread);
  EXPECT_EQ(views.newsList.PreviewDepth(0), 2);

  // From here on the list shows one channel, and items from other sources must not add rows.
  current.Set("http://deep/");
  Announce("read one", "http://deep/", "2005-03-01 11:00:00", "http://deep/2", "Y");
  Announce("elsewhere", "http://other/", "2005-03-01 12:00:00", "http://other/1");
  Announce("no channel", "http://gone/", "2005-03-01 12:00:00", "http://gone/1");
  // The 11:00 item stands above the 10:00 one because the list runs from newest to oldest.
  EXPECT_EQ(ListColumn(list_column::kTitle), (std::vector<std::string>{"read one", "deep item"}));
  EXPECT_FALSE(views.newsList.Bold(0));
  EXPECT_EQ(views.newsList.Row(0).image, list_image::kRead);
  // The second item listed carries 1 even though it stands in row 0, so the item data does not
  // follow the row index.
  EXPECT_EQ(views.newsList.ItemData(0), 1);

  CReportModel& tree = views.channelTree;
  EXPECT_EQ(tree.Text(3, tree_column::kTotal), "2");
  // Two items were counted, but the one flagged "Y" adds to the total alone.
  EXPECT_EQ(tree.Text(3, tree_column::kUnread), "1");
  EXPECT_EQ(tree.Text(4, tree_column::kTotal), "1");  // counted although not listed
  EXPECT_TRUE(tree.Bold(4));
  EXPECT_EQ(tree.Text(2, tree_column::kTotal), "");  // directories keep their counts
}

// Passing a path cache marks a list load, which leaves the counts alone. Without one the item is
// new, and it counts if its time is not before the start of the window given last.
TEST_F(AnnounceTest, ALoadCountsNothingAndANewItemCountsOnEveryRowOfItsAddressWhenInTheWindow) {
  // One address in two directories, and another channel.
  ShowTree({{{"A", "00000001", "00000000"}},
            {{"http://twice/", "twice", "00000001"},
             {"http://twice/", "twice", ""},
             {"http://other/", "other", ""}}});
  CReportModel& tree = views.channelTree;
  // Row 0 is the directory A, row 1 the channel inside it, row 2 the same address at the top level
  // and row 3 the other channel.
  const int inDirectory = 1, atTop = 2;
  CChannelPaths paths;  // one list load
  AnnounceNewsItem(lock, views, current,
                   MakeNewsItemRecord("t", "http://twice/", "http://twice/1", "2005-03-01 10:00:00", "N"),
                   &paths);
  EXPECT_EQ(views.newsList.RowCount(), 1);
  // Two rows share the address; the list shows the path of the first.
  EXPECT_EQ(views.newsList.Text(0, list_column::kPath), "A" + std::string(kPathSeparator) + "twice");
  EXPECT_EQ(tree.Text(inDirectory, tree_column::kTotal), "");
  const auto stored = [&](std::string_view url, std::string_view time) {
    AnnounceNewsItem(lock, views, current, MakeNewsItemRecord("t", "http://twice/", url, time, "N"), nullptr,
                     "2005-03-01 00:00:00");
  };
  stored("http://twice/2", "2005-03-01 11:00:00");
  stored("http://twice/3", "2005-02-27 11:00:00");  // before the window: listed, not counted
  EXPECT_EQ(views.newsList.RowCount(), 3);
  // Three items are listed by now, but the loaded one and the one before the window add nothing,
  // which leaves a count of 1 on both rows.
  for (const int row : {inDirectory, atTop}) {
    EXPECT_EQ(tree.Text(row, tree_column::kTotal), "1") << row;
    EXPECT_EQ(tree.Text(row, tree_column::kUnread), "1") << row;
    EXPECT_TRUE(tree.Bold(row)) << row;
  }
  EXPECT_EQ(tree.Text(0, tree_column::kTotal), "");  // the directory keeps its counts
  EXPECT_EQ(tree.Text(3, tree_column::kTotal), "");
}

// Announces the same records once singly and once as a batch, and expects identical rows. The
// single run serves as the reference, so a change to either way of listing shows up here.
TEST_F(AnnounceTest, ALoadsBatchLandsAsItsItemsOneByOneAndStopsAfterTheRowThatStopSays) {
  const StoredChannelTree stored = {{{"A", "00000001", "00000000"}},
                                    {{"http://a/", "a", "00000001"}, {"http://b/", "b", ""}}};
  ShowTree(stored);
  current.Set("http://a/");
  // Out of the list's order, equal times, a read item, and another channel's item in between.
  const std::vector<NewsItemRecord> records = {
      MakeNewsItemRecord("one", "http://a/", "http://a/1", "2005-03-01 10:00:00", "N"),
      MakeNewsItemRecord("two", "http://a/", "http://a/2", "2005-03-01 12:00:00", "Y"),
      MakeNewsItemRecord("other", "http://b/", "http://b/1", "2005-03-01 11:00:00", "N"),
      MakeNewsItemRecord("<b>three</b>", "http://a/", "http://a/3", "2005-03-01 10:00:00", "N"),
      MakeNewsItemRecord("four", "http://a/", "http://a/4", "2005-03-01 09:00:00", "N"),
  };
  const auto rows = [](const CReportModel& list) {
    std::vector<ReportRow> all;
    for (int i = 0; i < list.RowCount(); ++i) all.push_back(list.Row(i));
    return all;
  };
  // The reference has view models and a path cache of its own, so nothing from one run can reach
  // the other.
  ViewModels oneByOne;
  ShowChannelTree(CLockGuard(lock), oneByOne, stored);
  CChannelPaths singlePaths;
  for (const NewsItemRecord& record : records)
    AnnounceNewsItem(lock, oneByOne, current, record, &singlePaths);
  CChannelPaths paths;
  AnnounceListedItems(lock, views, current, records, paths);
  const std::vector<ReportRow> batch = rows(views.newsList);
  ASSERT_EQ(batch.size(), 4u);
  const std::vector<ReportRow> single = rows(oneByOne.newsList);
  ASSERT_EQ(single.size(), batch.size());
  // The index is compared too, so the two items of 10:00 have to end up in the same order in both
  // lists.
  for (size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(batch[i].cells, single[i].cells) << i;
    EXPECT_EQ(batch[i].itemData, single[i].itemData) << i;
    EXPECT_EQ(batch[i].image, single[i].image) << i;
    EXPECT_EQ(batch[i].bold, single[i].bold) << i;
  }
  EXPECT_EQ(views.channelTree.Text(1, tree_column::kTotal), "");  // a load counts nothing

  // The rows of the first batch have to go, or they would mix with those of the stopped one.
  views.newsList.DeleteAllRows();
  int asked = 0;
  // The second answer is true, so the load ends after two rows. They are "one" and "two", shown
  // with the later time first.
  AnnounceListedItems(lock, views, current, records, paths, [&] { return ++asked == 2; });
  EXPECT_EQ(ListColumn(list_column::kTitle), (std::vector<std::string>{"two", "one"}));
}

// Captions are held as GB bytes, hence the conversion of the expected texts. The sort order
// checked here, newest first, is what the tests above rely on when they set none.
TEST_F(AnnounceTest, ColumnsCarryTheirCaptions) {
  EXPECT_EQ(views.channelTree.Column(tree_column::kName).caption, Utf8ToGb("描述"));
  EXPECT_EQ(views.newsList.Column(list_column::kPublished).caption, Utf8ToGb("发布日期"));
  EXPECT_EQ(views.newsList.SortColumn(), list_column::kPublished);
  EXPECT_FALSE(views.newsList.SortAscending());
}

}  // namespace
}  // namespace quorlane
