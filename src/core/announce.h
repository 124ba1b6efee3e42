#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/views.h"

namespace quorlane {

// Removes the first "<...>" stretch, then turns every "&nbsp;" into a space and every
// "&quot;" into a double quote.
std::string CleanListTitle(std::string_view title);

// The names of the first tree row whose address is source and of up to two of its
// ancestors, outermost first, joined by the path separator; empty when there is no such row.
std::string ChannelPath(const HeldLock<ViewLock>& held, const ReportModel& tree, std::string_view source);

// The channel paths of one list load, each worked out from the tree once, and the tree row of
// each channel, looked for again only when the tree has changed under it.
class CChannelPaths {
 public:
  const std::string& Of(const HeldLock<ViewLock>& held, const ReportModel& tree, std::string_view source);
  int RowOf(const HeldLock<ViewLock>& held, const ReportModel& tree, std::string_view source);

 private:
  struct Channel {
    std::optional<std::string> path;  // worked out at its first use
    int row = -1;
  };
  Channel& Find(std::string_view source);

  std::map<std::string, Channel, std::less<>> channels_;
};

// Puts one item into the news list at its sorted place (when the list shows its channel)
// and raises its channel's counts in the tree. Takes the view lock. A list load passes its
// channel paths.
void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths = nullptr);

}  // namespace quorlane
