// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/reports/views.h"

namespace quorlane {

// How a news list row shows an unread or a read item: its image, bold, and preview depth.
void ShowReadState(ReportRow& row, bool unread);
// Whether the row shows a read item.
bool ShowsRead(const ReportRow& row);

// The title as the list shows it (TitleText): a view of title itself when cleaning would leave
// it as it is, else of decoded, which then holds the cleaned text.
std::string_view ListTitle(std::string_view title, std::string& decoded);

// What one list load keeps of each channel: its path, taken from the channel list once.
class CChannelPaths {
 public:
  const std::string& Of(const HeldLock<ViewLock>& held, const CChannelList& channels,
                        std::string_view source);
  // Takes every channel's path at once, so that a long walk over items looks them up with Taken
  // rather than taking the view lock for each.
  void TakeAll(const HeldLock<ViewLock>& held, const CChannelList& channels);
  // After TakeAll: the path of the source's channel, empty when no channel has that address.
  std::string_view Taken(std::string_view source);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> paths_;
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
