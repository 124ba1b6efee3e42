// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/reports/views.h"

namespace quorlane {

// How a news list row shows an unread or a read item: its image, bold, and preview depth.
void ShowReadState(ReportRow& row, bool unread);
// Whether the row shows a read item.
bool ShowsRead(const ReportRow& row);

// What one list load keeps of each channel: its path, taken from the channel list once.
class CChannelPaths {
 public:
  const std::string& Of(const HeldLock<ViewLock>& held, const CChannelList& channels,
                        std::string_view source);

 private:
  std::map<std::string, std::string, std::less<>> paths_;
  // The channel found last: the items of a channel come in a row.
  const std::string* lastSource_ = nullptr;
  const std::string* last_ = nullptr;
};

// Puts one item into the news list at its sorted place (when the list shows its channel). Takes
// the view lock. A list load passes its channel paths and counts nothing (it has put the store's
// counts in before its rows). A newly stored item raises the counts of its channel's rows when
// it was published after countAfter, the start of the counts' time window.
void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths = nullptr,
                      std::string_view countAfter = {});

// A list load's items, each as AnnounceNewsItem puts it with the load's paths, under one hold of
// the view lock and of the list, until stop (when given) returns true after a row.
void AnnounceListedItems(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                         std::span<const NewsItemRecord> records, CChannelPaths& paths,
                         const std::function<bool()>& stop = {});

}  // namespace quorlane
