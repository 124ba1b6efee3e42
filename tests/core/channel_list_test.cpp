// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/channel_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/reports/channel_tree.h"
#include "core/reports/views.h"
#include "core/runtime/result_intake.h"

namespace quorlane {
namespace {

// Checks that the channel list and the channel tree describe the same channels after a load, after
// single changes, after a reload and while another thread changes them. Show fills both from one
// stored tree under the view lock. Rows then reads the channels back from the tree and Entries
// from the list, each as the same seven strings, so a test can compare the two directly. Calls
// that return references or change an entry take the guard as proof that the lock is held, while
// CopyAll, CopyAt and CopyOf take none.
class ChannelListTest : public ::testing::Test {
 protected:
  void Show(const StoredChannelTree& stored) { ShowChannelTree(CLockGuard(lock), views, stored); }
  // Every channel as its tree row shows it: name, address, total, unread, status, bold, state.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < tree.RowCount(); ++i) {
      const ReportRow row = tree.Row(i);
      // A directory row has an empty address, so this leaves just the channels, in tree order.
      if (row.cells[tree_column::kAddress].empty()) continue;
      rows.push_back(
          {std::string(row.cells[tree_column::kName]), std::string(row.cells[tree_column::kAddress]),
           std::string(row.cells[tree_column::kTotal]), std::string(row.cells[tree_column::kUnread]),
           std::string(row.cells[tree_column::kStatus]), row.bold ? "bold" : "",
           std::to_string(row.stateImage)});
    }
    return rows;
  }
  // The same, as the entries hold it; bold is the tree's alone.
  std::vector<std::vector<std::string>> Entries() const {
    std::vector<std::vector<std::string>> rows;
    for (const ChannelEntry& entry : views.channels.CopyAll()) {
      // A zero count becomes empty text because the tree leaves the cell blank at zero; "0" here
      // would never match Rows.
      rows.push_back({entry.name, entry.address, entry.total > 0 ? std::to_string(entry.total) : "",
                      entry.unread > 0 ? std::to_string(entry.unread) : "", entry.status,
                      tree.Bold(entry.row) ? "bold" : "", std::to_string(entry.state)});
    }
    return rows;
  }

  ViewLock lock;
  ViewModels views;
  const CReportModel& tree = views.channelTree;
};

// Directories two deep, channels inserted above channels shown before them (a directory's
// channel, a "Quorlane" channel first at the top), and one address in two directories.
const StoredChannelTree kNested = {
    {{"World", "00000001", "00000000"}, {"Sport", "00000003", "00000000"}, {"Asia", "00000002", "00000001"}},
    {{"http://top/", "Top", ""},
     {"http://asia/", "Asia News", "00000002"},
     {"http://same/", "Same", "00000003"},
     {"http://q/", "Quorlane", "00000000"},
     {"http://world/", "World News", "00000001"},
     {"http://same/", "Same", "00000001"}}};

TEST_F(ChannelListTest, EachEntryKnowsTheRowThatShowsItWhereverLaterRowsPushedIt) {
  Show(kNested);
  CLockGuard held(lock);
  const std::vector<ChannelEntry>& entries = views.channels.All(held);
  ASSERT_EQ(entries.size(), 6u);
  int channelRows = 0;
  for (int row = 0; row < tree.RowCount(); ++row) {
    // AtRow answers for directory rows too, with null, so a caller has to test the pointer before
    // using it.
    const ChannelEntry* entry = views.channels.AtRow(held, row);
    if (tree.Text(row, tree_column::kAddress).empty()) {
      EXPECT_EQ(entry, nullptr) << row;
      continue;
    }
    ++channelRows;
    ASSERT_NE(entry, nullptr) << row;
    // "Quorlane" comes fourth in kNested but stands at row 0, so the channels shown before it each
    // move down by one. An entry that kept the row of its own insertion would fail here.
    EXPECT_EQ(entry->row, row);
    EXPECT_EQ(entry->name, tree.Text(row, tree_column::kName));
    EXPECT_EQ(entry->address, tree.Text(row, tree_column::kAddress));
    std::vector<std::string> above;
    // Climbs from the nearest directory to the top, where Parent turns negative. Inserting at the
    // front puts the outermost name first: "Asia News" gives World, Asia.
    for (int parent = tree.Parent(row); parent >= 0; parent = tree.Parent(parent)) {
      above.insert(above.begin(), tree.Text(parent, tree_column::kName));
    }
    EXPECT_EQ(entry->directories, above);
  }
  // The loop skips rows without an address, so this count proves that all six channels were really
  // met.
  EXPECT_EQ(channelRows, 6);
  // The rows just outside the valid range, -1 and RowCount(), give null.
  EXPECT_EQ(views.channels.AtRow(held, -1), nullptr);
  EXPECT_EQ(views.channels.AtRow(held, tree.RowCount()), nullptr);
}

TEST_F(ChannelListTest, PathsNameTheChannelAndAtMostTwoDirectoriesAndAnAddressIsFoundAtItsFirstRow) {
  Show({{{"A", "00000001", "00000000"}, {"B", "00000002", "00000001"}, {"C", "00000003", "00000002"}},
        {{"http://deep/", "feed", "00000003"},
         {"http://mid/", "mid", "00000001"},
         {"http://top/", "top", ""},
         {"http://mid/", "again", "00000003"}}});
  const std::string sep(kPathSeparator);
  CLockGuard held(lock);
  // "feed" lies in A, B and C, but its path keeps the two nearest directories and drops A. "mid"
  // is stored before "again" under the same address, yet Find returns "again": C stands inside A
  // above A's own channels, so its row comes first.
  const std::pair<const char*, std::string> cases[] = {
      {"http://deep/", "B" + sep + "C" + sep + "feed"},
      {"http://mid/", "B" + sep + "C" + sep + "again"},  // the row inside C comes first
      {"http://top/", "top"},
  };
  for (const auto& [address, path] : cases) {
    const ChannelEntry* entry = views.channels.Find(held, address);
    ASSERT_NE(entry, nullptr) << address;
    EXPECT_EQ(entry->path, path) << address;
    // CopyOf has to pick the same row as Find when an address occurs twice. It is called here
    // while this thread already holds the view lock.
    EXPECT_EQ(views.channels.CopyOf(address)->row, entry->row);
  }
  // Find compares exactly, case included, unlike Alike in the next test. An empty address finds
  // nothing, although directory rows have an empty address cell.
  EXPECT_EQ(views.channels.Find(held, "http://MID/"), nullptr);
  EXPECT_EQ(views.channels.Find(held, ""), nullptr);
  EXPECT_FALSE(views.channels.CopyOf("http://none/"));
}

TEST_F(ChannelListTest, AlikeFindsWhatTheSameAddressRuleNamesAndNothingElse) {
  // The addresses differ by a trailing slash, by letter case, by a doubled slash and by one
  // missing letter; the last two are a lone slash and nothing at all.
  const char* addresses[] = {"http://a/feed",
                             "http://a/feed/",
                             "HTTP://A/Feed",
                             "http://a/feed//",
                             "http://a/fee",
                             "http://b/",
                             "/",
                             ""};
  StoredChannelTree stored;
  for (const char* address : addresses) stored.channels.push_back({address, "c", ""});
  Show(stored);
  CLockGuard held(lock);
  for (const char* url : {"http://a/feed", "http://A/FEED/", "http://a/feed//", "http://b", "", "/", "x"}) {
    // The expected rows come from applying IsSameChannelAddress to every entry in list order, so
    // Alike must agree with that rule on both the matches and their order.
    std::vector<int> expected;
    for (const ChannelEntry& entry : views.channels.All(held)) {
      if (IsSameChannelAddress(entry.address, url)) expected.push_back(entry.row);
    }
    std::vector<int> found;
    for (const ChannelEntry* entry : views.channels.Alike(held, url)) found.push_back(entry->row);
    EXPECT_EQ(found, expected) << url;
  }
}

TEST_F(ChannelListTest, ChangesReachTheEntryAndTheRowThatShowsIt) {
  Show(kNested);
  const std::string downloading = "downloading";
  // Looks the entry up again under a fresh guard for each step, so no reference to an entry is
  // kept after the lock is released.
  const auto change = [&](const std::function<void(const HeldLock<ViewLock>&, const ChannelEntry&)>& what) {
    CLockGuard held(lock);
    what(held, *views.channels.Find(held, "http://world/"));
  };
  // Returns an empty vector when the channel is missing, which makes the comparison below fail
  // instead of reading a row that isn't there.
  const auto world = [&] {
    for (const std::vector<std::string>& row : Entries()) {
      if (row[1] == "http://world/") return row;
    }
    return std::vector<std::string>();
  };
  struct Step {
    std::function<void(const HeldLock<ViewLock>&, const ChannelEntry&)> change;
    std::vector<std::string> shown;  // total, unread, status, bold, state
  };
  // The steps build on each other, so their order matters: after totals of 2 and then 1 the third
  // column set still starts from 3. State 4 is what a freshly loaded channel has, 3 is kRss and 6
  // is kFailed. Bold follows the unread count alone: SetCounts with 7 and 0 clears it although the
  // total stays.
  const Step steps[] = {
      {[&](auto& held, auto& entry) { views.channels.RaiseCounts(held, entry, 2, 1); },
       {"2", "1", "", "bold", "4"}},
      {[&](auto& held, auto& entry) { views.channels.RaiseCounts(held, entry, 1, 0); },
       {"3", "1", "", "bold", "4"}},
      {[&](auto& held, auto& entry) { views.channels.LowerUnread(held, entry); }, {"3", "", "", "", "4"}},
      // Lowered below none: stays none, and the next raise counts from there.
      {[&](auto& held, auto& entry) { views.channels.LowerUnread(held, entry); }, {"3", "", "", "", "4"}},
      {[&](auto& held, auto& entry) { views.channels.RaiseCounts(held, entry, 2, 2); },
       {"5", "2", "", "bold", "4"}},
      {[&](auto& held, auto& entry) { views.channels.LowerUnread(held, entry); },
       {"5", "1", "", "bold", "4"}},
      {[&](auto& held, auto& entry) { views.channels.SetStatus(held, entry, downloading); },
       {"5", "1", "downloading", "bold", "4"}},
      {[&](auto& held, auto& entry) { views.channels.SetState(held, entry, tree_image::kRss); },
       {"5", "1", "downloading", "bold", "3"}},
      {[&](auto& held, auto& entry) { views.channels.SetCounts(held, entry, 7, 0); },
       {"7", "", "downloading", "", "3"}},
      {[&](auto& held, auto& entry) { views.channels.SetCounts(held, entry, 7, 3); },
       {"7", "3", "downloading", "bold", "3"}},
      {[&](auto& held, auto& entry) { views.channels.SetCounts(held, entry, 0, 0); },
       {"", "", "downloading", "", "3"}},
      {[&](auto& held, auto& entry) {
         // SetResult changes the state but leaves the status cell alone, so "downloading" is still
         // there afterwards. The result text itself is in none of the compared columns.
         views.channels.SetResult(held, entry, tree_image::kFailed, "HTTP 404");
       },
       {"", "", "downloading", "", "6"}},
  };
  for (const Step& step : steps) {
    change(step.change);
    std::vector<std::string> expected = {"World News", "http://world/"};
    expected.insert(expected.end(), step.shown.begin(), step.shown.end());
    EXPECT_EQ(world(), expected);
    // Compares all six channels and not just the changed one, so a change written to the wrong row
    // is noticed.
    EXPECT_EQ(Rows(), Entries());
  }
}

TEST_F(ChannelListTest, AReloadStartsEveryChannelAfreshAtItsNewRow) {
  Show(kNested);
  {
    CLockGuard held(lock);
    // The entries are changed while the loop walks the list itself, which works only as long as
    // these calls add and remove no entries.
    for (const ChannelEntry& entry : views.channels.All(held)) {
      views.channels.RaiseCounts(held, entry, 1, 1);
      views.channels.SetStatus(held, entry, "x");
      views.channels.SetState(held, entry, tree_image::kRdf);
    }
  }
  // Dropping two of the six channels moves later rows up, so an entry still holding its old row
  // would point at another channel.
  StoredChannelTree fewer = kNested;
  fewer.channels.erase(fewer.channels.begin());  // "Top", the last row
  fewer.channels.erase(fewer.channels.begin());  // "Asia News", in the middle
  Show(fewer);
  EXPECT_EQ(Rows(), Entries());
  for (const std::vector<std::string>& row : Rows()) {
    // Name and address are taken from the row itself, so this checks only the other five columns:
    // blank counts and status, not bold, state 4.
    EXPECT_EQ(row, (std::vector<std::string>{row[0], row[1], "", "", "", "", "4"}));
  }
  EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(ChannelListTest, CopiesTakenWithoutTheViewLockStayWholeWhileOthersChangeTheList) {
  Show(kNested);
  // Atomic because the changer thread sets it while this thread polls it.
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int i = 0; i < 2000; ++i) {
      CLockGuard held(lock);
      for (const ChannelEntry& entry : views.channels.All(held)) {
        views.channels.RaiseCounts(held, entry, 1, 1);
        views.channels.SetStatus(held, entry, i % 2 == 0 ? "downloading" : "");
      }
    }
    done = true;
  });
  while (!done) {
    for (const ChannelEntry& entry : views.channels.CopyAll()) {
      // Total and unread rise together in one call, so a whole copy never has more unread than
      // total; a half-made change could.
      EXPECT_GE(entry.total, entry.unread);
      // Counts may move on between CopyAll and CopyAt, so only the address is compared. It holds
      // still because nothing reloads the tree during the race.
      EXPECT_EQ(views.channels.CopyAt(entry.row)->address, entry.address);
    }
  }
  changer.join();
  // 2000 rounds of one each, read after the join, so a lost change would leave a smaller total.
  EXPECT_EQ(views.channels.CopyOf("http://world/")->total, 2000);
}

}  // namespace
}  // namespace quorlane
