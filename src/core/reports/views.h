// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "core/reports/channel_list.h"
#include "core/reports/report_model.h"

namespace quorlane {

// Columns of the channel tree.
namespace tree_column {
inline constexpr int kName = 0;
inline constexpr int kTotal = 1;
inline constexpr int kUnread = 2;
inline constexpr int kStatus = 3;
inline constexpr int kAddress = 4;
}  // namespace tree_column

// Columns of the news list.
namespace list_column {
inline constexpr int kRead = 0;
inline constexpr int kTitle = 1;
inline constexpr int kPath = 2;
inline constexpr int kPublished = 3;
inline constexpr int kAddress = 4;
}  // namespace list_column

// Images of tree rows (state images of channel rows after a download, and row images).
namespace tree_image {
inline constexpr int kChannel = 1;
inline constexpr int kDirectory = 5;
inline constexpr int kNotFeed = 1;
inline constexpr int kRdf = 2;
inline constexpr int kRss = 3;
inline constexpr int kUnknown = 4;
// The state image of a channel whose last refresh failed (its result says why).
inline constexpr int kFailed = 6;
}  // namespace tree_image

namespace list_image {
inline constexpr int kUnread = 3;
inline constexpr int kRead = 4;
}  // namespace list_image

// The two reports that every front end shows, with their columns defined, and the channels
// that the tree shows.
struct ViewModels {
  ViewModels();
  CReportModel channelTree{CReportModel::Mode::kTree};
  CReportModel newsList{CReportModel::Mode::kList};
  CChannelList channels{channelTree};
};

// Newest first: descending by the right-most shown of date, source and title.
void SortNewestFirst(CReportModel& list);

// The channel whose news the list shows (empty: every channel), read by many threads.
class CCurrentChannel {
 public:
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return url_;
  }
  void Set(std::string url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
  }
  // Whether the list shows the channel's news: it shows every channel's or that one's.
  bool Shows(std::string_view source) const {
    std::lock_guard lock(mutex_);
    return url_.empty() || url_ == source;
  }

 private:
  mutable std::mutex mutex_;
  std::string url_;
};

// The channel path separator "│" in GB2312.
inline constexpr std::string_view kPathSeparator = "\xA9\xA6";

}  // namespace quorlane
