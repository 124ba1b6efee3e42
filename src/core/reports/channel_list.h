// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/locks.h"
#include "core/reports/report_model.h"

namespace quorlane {

// One subscribed channel, as one row of the channel tree shows it.
struct ChannelEntry {
  std::string address;  // the channel's url: its key everywhere, the source of its items
  std::string name;
  std::vector<std::string> directories;  // the names of the directories it stands in, outermost first
  std::string path;                      // in the news list: up to two of those and the name
  int total = 0;                         // its stored items in the time window
  int unread = 0;                        // of those, the unread ones
  int state = 0;                         // state image: how its last document was read, or failed
  std::string status;                    // the download status text
  std::string lastResult;                // its last refresh result ("3 new", or why it failed)
  int row = -1;                          // the tree row that shows it
};

// The channels of the channel tree, one entry per channel row, in the tree's order, found by
// address. The core reads and changes them under the view lock, and each change writes the
// tree row that shows the entry as well, so that a holder of the lock finds both alike. The front
// ends, which hold no lock, take copies; the list's own mutex keeps each copy whole.
class CChannelList {
 public:
  explicit CChannelList(CReportModel& tree) : tree_(tree) {}
  CChannelList(const CChannelList&) = delete;
  CChannelList& operator=(const CChannelList&) = delete;

  // The channels of a tree just rebuilt under the same hold of the lock, each with the row that
  // shows it.
  void Assign(const HeldLock<ViewLock>&, std::vector<ChannelEntry> entries);

  const std::vector<ChannelEntry>& All(const HeldLock<ViewLock>&) const { return entries_; }
  // Null for a directory row or a bad row.
  const ChannelEntry* AtRow(const HeldLock<ViewLock>&, int row) const;
  // The first channel in the tree with this address; null when there is none.
  const ChannelEntry* Find(const HeldLock<ViewLock>&, std::string_view address) const;
  // In tree order, the channels whose address equals this one once ASCII letter case and one
  // final slash are set aside: all that any rule of "the same channel" may name. Each use
  // applies its own rule to them. Valid until the next Assign.
  std::span<const ChannelEntry* const> Alike(const HeldLock<ViewLock>&, std::string_view address) const;

  // Changes of an entry found under the same hold of the lock.
  // Counts more items, and more unread ones; with unread ones the row turns bold.
  void RaiseCounts(const HeldLock<ViewLock>&, const ChannelEntry& entry, int total, int unread);
  // The counts as the store has them: a count of 0 shows empty, and the row is bold while it has
  // unread items. The row changes only when a count does.
  void SetCounts(const HeldLock<ViewLock>&, const ChannelEntry& entry, int total, int unread);
  // One unread item fewer; with none left the row is no longer bold.
  void LowerUnread(const HeldLock<ViewLock>&, const ChannelEntry& entry);
  void SetState(const HeldLock<ViewLock>&, const ChannelEntry& entry, int image);
  // The state image and the text of the channel's last refresh result.
  void SetResult(const HeldLock<ViewLock>&, const ChannelEntry& entry, int image, std::string_view result);
  void SetStatus(const HeldLock<ViewLock>&, const ChannelEntry& entry, std::string_view status);

  // For the front ends: copies taken without the view lock.
  std::optional<ChannelEntry> CopyAt(int row) const;
  std::optional<ChannelEntry> CopyOf(std::string_view address) const;
  std::vector<ChannelEntry> CopyAll() const;

 private:
  ChannelEntry& Entry(const ChannelEntry& entry) { return entries_[&entry - entries_.data()]; }
  const ChannelEntry* EntryAtRow(int row) const;
  const ChannelEntry* FirstWith(std::string_view address) const;

  CReportModel& tree_;
  // Held by every change, and by the copies, which come without the view lock.
  mutable std::mutex mutex_;
  std::vector<ChannelEntry> entries_;
  std::vector<int> entryAtRow_;  // -1 for a directory row
  // The first entry of each address, keyed by a view of the entry's own address.
  std::unordered_map<std::string_view, const ChannelEntry*> first_;
  // Keyed by the address in lower case without one final slash.
  std::unordered_map<std::string, std::vector<const ChannelEntry*>> alike_;
};

}  // namespace quorlane
