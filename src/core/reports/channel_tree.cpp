#include "core/reports/channel_tree.h"

#include <charconv>
#include <deque>
#include <set>

#include "core/reports/views.h"
#include "store/statements.h"

namespace quorlane {

namespace {

// The first directory row carrying number as its item data, -1 for the top level.
int DirectoryRowOf(const ReportModel& tree, int number) {
  if (number == 0) return -1;
  for (int row = 0; row < tree.RowCount(); ++row) {
    if (tree.ItemData(row) == number && tree.Text(row, tree_column::kAddress).empty()) return row;
  }
  return -1;
}

}  // namespace

int DirectoryNumber(std::string_view id) {
  int value = 0;
  std::from_chars(id.data(), id.data() + id.size(), value);
  return value;
}

StoreResult ReloadChannelTree(Ovalith::Database& channels, DatabaseLock& databaseLock, ReportModel& tree,
                              StoreFailureLog& failures) {
  StoreResult result;
  const auto fail = [&](const Ovalith::SQLException& e) {
    const std::string message = failures.Record(e);
    if (result.Ok()) result.error = message;
  };
  tree.DeleteAllRows();
  {
    CLockGuard guard(databaseLock);
    std::deque<std::string> work{"00000000"};
    // A directory table whose parent links form a cycle must not keep the walk going forever.
    std::set<int> visited;
    while (!work.empty()) {
      const std::string id = work.front();
      work.pop_front();
      if (!visited.insert(DirectoryNumber(id)).second) continue;
      try {
        const int parent = DirectoryRowOf(tree, DirectoryNumber(id));
        for (const DirectoryRow& directory : SelectChildDirectories(guard, channels, id)) {
          const int row = tree.InsertChild(parent, false, directory.name, tree_image::kDirectory, false, 0);
          tree.SetItemData(row, DirectoryNumber(directory.id));
          work.push_back(directory.id);
        }
      } catch (const Ovalith::SQLException& e) {
        // This directory's children are lost; the walk goes on with the next one.
        fail(e);
      }
    }
    std::vector<ChannelRow> rows;
    try {
      SelectChannels(guard, channels, rows);
    } catch (const Ovalith::SQLException& e) {
      // The channels read so far go into the tree.
      fail(e);
    }
    for (const ChannelRow& channel : rows) {
      const int number = DirectoryNumber(channel.directoryId);
      const int parent = DirectoryRowOf(tree, number);
      int row = 0;
      if (number != 0 && parent >= 0) {
        row = tree.InsertChild(parent, false, channel.desc, tree_image::kChannel, false, 0);
      } else {
        row =
            tree.InsertChild(-1, channel.desc == "Quorlane", channel.desc, tree_image::kDirectory, false, 0);
      }
      tree.SetText(row, tree_column::kAddress, channel.url);
      tree.SetStateImage(row, tree_image::kUnknown);
    }
  }
  tree.ExpandAll();
  return result;
}

}  // namespace quorlane
