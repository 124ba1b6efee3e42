#pragma once

#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/views.h"

namespace quorlane {

// Removes the first "<...>" stretch, then turns every "&nbsp;" into a space and every
// "&quot;" into a double quote.
std::string CleanListTitle(std::string_view title);

// Where a row whose sort-column text is key goes: descending, in place of the first row whose
// text is smaller; ascending, directly below the last such row. The scan is the rule itself;
// the bisection gives the same row when the rows are sorted by that column.
int ScanInsertPosition(const ReportModel& list, int column, bool ascending, std::string_view key);
int SortedInsertPosition(const ReportModel& list, int column, bool ascending, std::string_view key);

// The names of the first tree row whose address is source and of up to two of its
// ancestors, outermost first, joined by the path separator; empty when there is no such row.
std::string ChannelPath(const ReportModel& tree, std::string_view source);

// Puts one item into the news list at its sorted place (when the list shows its channel)
// and raises its channel's counts in the tree. Takes the view lock.
void AnnounceNewsItem(CRecursiveLock& viewLock, ViewModels& views, const CurrentChannel& current,
                      const NewsItemRecord& record);

}  // namespace quorlane
