// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/channel_tree.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/runtime/result_intake.h"

namespace quorlane {

namespace {

// The first directory row carrying number as its item data, -1 for the top level.
int DirectoryRowOf(const CReportModel& tree, int number) {
  if (number == 0) return -1;
  for (int row = 0; row < tree.RowCount(); ++row) {
    if (tree.ItemData(row) == number && tree.Text(row, tree_column::kAddress).empty()) return row;
  }
  return -1;
}

// The names of the row and of the rows above it, outermost first.
std::vector<std::string> NamesDownTo(const CReportModel& tree, int row) {
  std::vector<std::string> names;
  for (; row >= 0; row = tree.Parent(row)) names.push_back(tree.Text(row, tree_column::kName));
  std::reverse(names.begin(), names.end());
  return names;
}

// The names of the innermost two directories and of the channel, joined.
std::string ListPath(const std::vector<std::string>& directories, std::string_view name) {
  std::string path;
  for (size_t i = directories.size() > 2 ? directories.size() - 2 : 0; i < directories.size(); ++i) {
    path += directories[i];
    path += kPathSeparator;
  }
  path += name;
  return path;
}

StoredChannelTree ReadChannelTree(const HeldLock<DatabaseLock>& held, Ovalith::Database& channels,
                                  const std::function<void(const Ovalith::SQLException&)>& fail) {
  StoredChannelTree stored;
  std::deque<std::string> work{"00000000"};
  // A directory table whose parent links form a cycle must not keep the walk going forever.
  std::set<int> visited;
  while (!work.empty()) {
    const std::string id = work.front();
    work.pop_front();
    if (!visited.insert(DirectoryNumber(id)).second) continue;
    try {
      for (DirectoryRow& directory : SelectChildDirectories(held, channels, id)) {
        work.push_back(directory.id);
        stored.directories.push_back({std::move(directory.name), std::move(directory.id), id});
      }
    } catch (const Ovalith::SQLException& e) {
      // This directory's children are lost; the walk goes on with the next one.
      fail(e);
    }
  }
  try {
    SelectChannels(held, channels, stored.channels);
  } catch (const Ovalith::SQLException& e) {
    // The channels read so far go into the tree.
    fail(e);
  }
  try {
    stored.results = SelectChannelResults(held, channels);
  } catch (const Ovalith::SQLException& e) {
    // The channels show the unknown state.
    fail(e);
  }
  return stored;
}

}  // namespace

int DirectoryNumber(std::string_view id) {
  int value = 0;
  std::from_chars(id.data(), id.data() + id.size(), value);
  return value;
}

void ShowChannelTree(const HeldLock<ViewLock>& held, ViewModels& views, const StoredChannelTree& stored) {
  CReportModel& tree = views.channelTree;
  tree.DeleteAllRows();
  for (const DirectoryTreeRow& directory : stored.directories) {
    const int parent = DirectoryRowOf(tree, DirectoryNumber(directory.fatherId));
    const int row = tree.InsertChild(parent, false, directory.name, tree_image::kDirectory, false, 0);
    tree.SetItemData(row, DirectoryNumber(directory.id));
  }
  std::vector<ChannelEntry> entries;
  entries.reserve(stored.channels.size());
  std::map<int, std::vector<std::string>> directoryNames;  // by directory number
  std::unordered_map<std::string_view, const ChannelResultRow*> resultOf;
  for (const ChannelResultRow& result : stored.results) resultOf[result.url] = &result;
  for (const ChannelRow& channel : stored.channels) {
    const int number = DirectoryNumber(channel.directoryId);
    const int parent = DirectoryRowOf(tree, number);
    const int row = parent >= 0
                        ? tree.InsertChild(parent, false, channel.desc, tree_image::kChannel, false, 0)
                        : tree.InsertChild(-1, channel.desc == "Quorlane", channel.desc,
                                           tree_image::kDirectory, false, 0);
    const auto result = resultOf.find(channel.url);
    const ChannelResultRow* saved = result != resultOf.end() ? result->second : nullptr;
    const int state =
        saved != nullptr ? StateImageAfterRefresh(saved->kind, saved->failed) : tree_image::kUnknown;
    tree.SetText(row, tree_column::kAddress, channel.url);
    tree.SetStateImage(row, state);
    // The channels below a row inserted before the last move down with it.
    if (row + 1 < tree.RowCount()) {
      for (ChannelEntry& entry : entries) entry.row += entry.row >= row ? 1 : 0;
    }
    auto names = directoryNames.find(number);
    if (names == directoryNames.end())
      names = directoryNames.emplace(number, NamesDownTo(tree, parent)).first;
    ChannelEntry& entry = entries.emplace_back();
    entry.address = channel.url;
    entry.name = channel.desc;
    entry.directories = names->second;
    entry.path = ListPath(entry.directories, entry.name);
    entry.state = state;
    if (saved != nullptr) entry.lastResult = saved->result;
    entry.row = row;
  }
  views.channels.Assign(held, std::move(entries));
  tree.ExpandAll();
}

StoreResult ReloadChannelTree(Ovalith::Database& channels, SharedLocks& locks, ViewModels& views,
                              CStoreFailureLog& failures) {
  StoreResult result;
  StoredChannelTree stored;
  {
    CLockGuard database(locks.database);
    stored = ReadChannelTree(database, channels, [&](const Ovalith::SQLException& e) {
      const std::string message = failures.Record(e);
      if (result.Ok()) result.error = message;
    });
  }
  ShowChannelTree(CLockGuard(locks.view), views, stored);
  return result;
}

}  // namespace quorlane
