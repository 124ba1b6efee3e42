// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/channel_tree.h"

#include <gtest/gtest.h>

#include "core/reports/views.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Checks how stored directories and channels become rows of the channel tree: their order, depth
// and images, and where orphaned channels and directory cycles end up. The tree tests write to the
// store first and then call Reload, which rebuilds the tree and returns its rows for comparison.
// On the way Reload also checks that every row is expanded and that every channel starts in the
// unknown state.
class ChannelTreeTest : public testing::StoreFixture {
 protected:
  struct Shown {
    int depth;
    std::string name;
    std::string url;
    int image;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> Reload() {
    EXPECT_TRUE(ReloadChannelTree(channels, locks, views, failures).Ok());
    std::vector<Shown> shown;
    for (int i = 0; i < views.channelTree.RowCount(); ++i) {
      const ReportRow row = views.channelTree.Row(i);
      shown.push_back({row.depth, std::string(row.cells[tree_column::kName]),
                       std::string(row.cells[tree_column::kAddress]), row.image});
      EXPECT_TRUE(row.expanded);
      if (!row.cells[tree_column::kAddress].empty()) {
        EXPECT_EQ(row.stateImage, tree_image::kUnknown);
      }
    }
    return shown;
  }
  ViewModels views;
  CSilentDiagnostics quiet;
  // Built from quiet, so quiet has to stay declared above it.
  CStoreFailureLog failures{quiet};
};

TEST_F(ChannelTreeTest, DirectoriesBreadthFirstThenChannelsAndQuorlaneFirst) {
  EXPECT_TRUE(AddDirectory(channels, locks.database, "World", "00000001", "00000000"));
  EXPECT_TRUE(AddDirectory(channels, locks.database, "Asia", "00000002", "00000001"));
  EXPECT_TRUE(AddDirectory(channels, locks.database, "Sport", "00000003", "00000000"));
  EXPECT_TRUE(AddChannel(channels, locks.database, "http://top/a", "Top A", "00000000"));
  EXPECT_TRUE(AddChannel(channels, locks.database, "http://asia/", "Asia News", "00000002"));
  EXPECT_TRUE(ImportChannel(channels, locks.database, "http://q/", "Quorlane"));  // NULL directory id
  EXPECT_TRUE(AddChannel(channels, locks.database, "http://world/", "World News", "00000001"));
  // Depth counts the directories above a row: Asia News lies in Asia in World, so it has 2.
  // Channels at the top level carry the directory image, not the channel one. "Quorlane" is stored
  // third among the channels but comes before even the directories.
  const std::vector<Shown> expected = {
      {0, "Quorlane", "http://q/", tree_image::kDirectory},
      {0, "World", "", tree_image::kDirectory},
      {1, "Asia", "", tree_image::kDirectory},
      {2, "Asia News", "http://asia/", tree_image::kChannel},
      {1, "World News", "http://world/", tree_image::kChannel},
      {0, "Sport", "", tree_image::kDirectory},
      {0, "Top A", "http://top/a", tree_image::kDirectory},
  };
  EXPECT_EQ(Reload(), expected);
  EXPECT_EQ(views.channelTree.ItemData(2), 2);
  EXPECT_EQ(views.channelTree.Text(3, tree_column::kTotal), "");
}

TEST_F(ChannelTreeTest, ChannelOfADeletedDirectoryStandsAtTheTopLevel) {
  EXPECT_TRUE(AddDirectory(channels, locks.database, "Gone", "00000004", "00000000"));
  EXPECT_TRUE(AddChannel(channels, locks.database, "http://orphan/", "Orphan", "00000004"));
  // The channel keeps the id 00000004, which no longer names a directory, so it is shown at depth
  // 0 and not lost.
  DeleteDirectory(CLockGuard(locks.database), channels, "00000004");
  EXPECT_EQ(Reload(), (std::vector<Shown>{{0, "Orphan", "http://orphan/", tree_image::kDirectory}}));
}

TEST_F(ChannelTreeTest, ADirectoryCycleEndsTheWalk) {
  // Self is its own parent, so a walk from the root id 00000000 never reaches it. Back carries the
  // root id itself and lies under Top, so its children would be the root's children again, without
  // end.
  EXPECT_TRUE(AddDirectory(channels, locks.database, "Self", "00000001", "00000001"));
  EXPECT_TRUE(AddDirectory(channels, locks.database, "Top", "00000002", "00000000"));
  EXPECT_TRUE(AddDirectory(channels, locks.database, "Back", "00000000", "00000002"));
  const std::vector<Shown> shown = Reload();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].name, "Top");
}

TEST_F(ChannelTreeTest, DirectoryNumbers) {
  // Ids are read as decimal despite the leading zeros. Reading stops at the first character that
  // is no digit, so "7x" gives 7, and text without leading digits gives 0, the number of the root
  // id.
  EXPECT_EQ(DirectoryNumber("00000012"), 12);
  EXPECT_EQ(DirectoryNumber(""), 0);
  EXPECT_EQ(DirectoryNumber("abc"), 0);
  EXPECT_EQ(DirectoryNumber("7x"), 7);
}

}  // namespace
}  // namespace quorlane
