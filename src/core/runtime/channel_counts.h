// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "core/reports/channel_list.h"
#include "feeds/feed_date.h"
#include "store/database.h"

namespace quorlane {

// The list and the counts show what was published after this: now less the time window of
// that index (TimeWindowSeconds).
std::string WindowCutoff(TimeValue now, int timeWindow);

// Sets every channel's total and unread counts to the store's for the items published after
// cutoff: one grouped select under the caller's hold of the database lock, then every entry
// under the view lock (each row with the channel's address, in every directory). Held together,
// so that no item is stored, marked or announced between the select and the counts. Throws
// Ovalith::SQLException; the counts stay as they were then.
void PutStoreCounts(const HeldLock<DatabaseLock>& held, Ovalith::Database& news, ViewLock& viewLock,
                    CChannelList& channels, std::string_view cutoff);

// Moves the unread count of every entry of each channel by its change (items marked unread less
// those marked read, of the items PutStoreCounts counts), within 0 and the channel's total. The
// caller holds the database lock over the mark and this, as for PutStoreCounts.
void ShiftUnreadCounts(ViewLock& viewLock, CChannelList& channels,
                       const std::map<std::string, int, std::less<>>& change);

}  // namespace quorlane
