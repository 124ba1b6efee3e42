// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/reports/views.h"

namespace quorlane {

// What one list load keeps of each channel: its path, taken from the channel list once; and the
// counts its items have raised that the channel list does not hold yet. The load puts those in a
// thousand items at a time, one change of each channel's tree row instead of one for every item.
class CChannelPaths {
 public:
  static constexpr int kItemsPerCountChange = 1000;

  const std::string& Of(const HeldLock<ViewLock>& held, const CChannelList& channels,
                        std::string_view source);
  // Counts one more item of the channel, and one more unread when it is.
  void Raise(std::string_view source, bool unread);
  bool CountsDue() const { return raised_ >= kItemsPerCountChange; }
  // Adds the raised counts to the channels, found anew by address (the tree may have been
  // rebuilt since), and makes those with unread items bold.
  void PutCounts(const HeldLock<ViewLock>& held, CChannelList& channels);

 private:
  struct Channel {
    std::optional<std::string> path;  // taken at its first use
    int total = 0;                    // raised, not yet in the list
    int unread = 0;
  };
  Channel& Find(std::string_view source);

  std::map<std::string, Channel, std::less<>> channels_;
  // The channel found last: an item's path and counts ask for the same one in a row.
  const std::string* lastSource_ = nullptr;
  Channel* last_ = nullptr;
  int raised_ = 0;
};

// Puts one item into the news list at its sorted place (when the list shows its channel)
// and raises its channel's counts in the tree. Takes the view lock. A list load passes its
// channel paths, which hold the raised counts until they are due, and puts the rest in at its end.
void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths = nullptr);

}  // namespace quorlane
