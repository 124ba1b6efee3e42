// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/announce.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "core/reports/title_text.h"

namespace quorlane {

CChannelPaths::Channel& CChannelPaths::Find(std::string_view source) {
  if (last_ != nullptr && *lastSource_ == source) return *last_;
  auto it = channels_.find(source);
  if (it == channels_.end()) it = channels_.emplace(std::string(source), Channel()).first;
  lastSource_ = &it->first;
  last_ = &it->second;
  return it->second;
}

const std::string& CChannelPaths::Of(const HeldLock<ViewLock>& held, const CChannelList& channels,
                                     std::string_view source) {
  Channel& channel = Find(source);
  if (!channel.path) {
    const ChannelEntry* entry = channels.Find(held, source);
    channel.path = entry != nullptr ? entry->path : std::string();
  }
  return *channel.path;
}

void CChannelPaths::Raise(std::string_view source, bool unread) {
  Channel& channel = Find(source);
  ++channel.total;
  if (unread) ++channel.unread;
  ++raised_;
}

void CChannelPaths::PutCounts(const HeldLock<ViewLock>& held, CChannelList& channels) {
  for (auto& [source, channel] : channels_) {
    if (channel.total == 0) continue;
    if (const ChannelEntry* entry = channels.Find(held, source)) {
      channels.RaiseCounts(held, *entry, channel.total, channel.unread);
    }
    channel.total = channel.unread = 0;
  }
  raised_ = 0;
}

void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths) {
  const std::string title = TitleText(FieldText(record.title));
  const std::string_view source = record.source;
  const bool unread = record.readFlag[0] == 'N';
  CReportModel& list = views.newsList;
  CChannelList& channels = views.channels;

  CLockGuard guard(viewLock);
  // An address that stands in several directories is shown and counted by its first row.
  const ChannelEntry* channel = paths != nullptr ? nullptr : channels.Find(guard, source);
  if (current.Shows(source)) {
    if (list.RowCount() == 0) {
      // The first row of a new list: the emptied list is drawn at once and its viewer gets a
      // moment to show it before rows stream in, so an old list never stays on the screen
      // under the first new rows. The wait holds the view lock, so it comes once per list: a
      // worker marking a channel's state waits those 10 ms at most, and no store waits at all.
      list.Redraw();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (list.VerticalPageSize() == 1) list.RequestLayout();
    ReportRow row;
    static_assert(list_column::kRead == 0 && list_column::kTitle == 1 && list_column::kPath == 2 &&
                  list_column::kPublished == 3 && list_column::kAddress == 4);
    std::string_view path;
    if (paths != nullptr) {
      path = paths->Of(guard, channels, source);
    } else if (channel != nullptr) {
      path = channel->path;
    }
    row.cells = {"", title, path, FieldText(record.publicationTime), FieldText(record.url)};
    row.image = unread ? list_image::kUnread : list_image::kRead;
    row.bold = unread;
    row.previewDepth = unread ? 2 : 0;
    // The read column sorts by the flag and the source column by the address.
    const std::string_view keys[] = {FieldText(record.readFlag), title, source,
                                     FieldText(record.publicationTime)};
    list.InsertSorted(std::move(row), keys);
  }
  if (paths == nullptr) {
    // The directories above the channel keep their counts.
    if (channel != nullptr) channels.RaiseCounts(guard, *channel, 1, unread ? 1 : 0);
    return;
  }
  paths->Raise(source, unread);
  if (paths->CountsDue()) paths->PutCounts(guard, channels);
}

}  // namespace quorlane
