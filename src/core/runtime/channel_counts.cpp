// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/channel_counts.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/runtime/list_loader.h"
#include "store/statements.h"

namespace quorlane {

std::string WindowCutoff(TimeValue now, int timeWindow) {
  return FormatTimestamp(now - TimeWindowSeconds(timeWindow));
}

void PutStoreCounts(const HeldLock<DatabaseLock>& held, Ovalith::Database& news, ViewLock& viewLock,
                    CChannelList& channels, std::string_view cutoff) {
  const std::vector<ChannelCountRow> rows = SelectChannelCounts(held, news, cutoff);
  std::unordered_map<std::string_view, std::pair<int, int>> counts;
  for (const ChannelCountRow& row : rows) counts[row.source] = {row.total, row.unread};
  CLockGuard view(viewLock);
  for (const ChannelEntry& entry : channels.All(view)) {
    const auto it = counts.find(entry.address);
    const auto [total, unread] = it != counts.end() ? it->second : std::pair(0, 0);
    channels.SetCounts(view, entry, total, unread);
  }
}

void ShiftUnreadCounts(ViewLock& viewLock, CChannelList& channels,
                       const std::map<std::string, int, std::less<>>& change) {
  if (change.empty()) return;
  CLockGuard view(viewLock);
  for (const ChannelEntry& entry : channels.All(view)) {
    const auto it = change.find(entry.address);
    if (it == change.end()) continue;
    channels.SetCounts(view, entry, entry.total, std::clamp(entry.unread + it->second, 0, entry.total));
  }
}

}  // namespace quorlane
