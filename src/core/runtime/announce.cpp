// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/announce.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "core/reports/title_text.h"

namespace quorlane {

void ShowReadState(ReportRow& row, bool unread) {
  row.image = unread ? list_image::kUnread : list_image::kRead;
  row.bold = unread;
  row.previewDepth = unread ? 2 : 0;
}

bool ShowsRead(const ReportRow& row) { return row.image == list_image::kRead; }

const std::string& CChannelPaths::Of(const HeldLock<ViewLock>& held, const CChannelList& channels,
                                     std::string_view source) {
  if (last_ != nullptr && *lastSource_ == source) return *last_;
  auto it = paths_.find(source);
  if (it == paths_.end()) {
    const ChannelEntry* entry = channels.Find(held, source);
    it = paths_.emplace(std::string(source), entry != nullptr ? entry->path : std::string()).first;
  }
  lastSource_ = &it->first;
  last_ = &it->second;
  return it->second;
}

void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths, std::string_view countAfter) {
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
    ShowReadState(row, unread);
    // The read column sorts by the flag and the source column by the address.
    const std::string_view keys[] = {FieldText(record.readFlag), title, source,
                                     FieldText(record.publicationTime)};
    list.InsertSorted(std::move(row), keys);
  }
  if (paths != nullptr || FieldText(record.publicationTime) <= countAfter) return;
  // The directories above the channel keep their counts; every row of the address counts it, as
  // the store's counts do.
  for (const ChannelEntry* alike : channels.Alike(guard, source)) {
    if (alike->address == source) channels.RaiseCounts(guard, *alike, 1, unread ? 1 : 0);
  }
}

}  // namespace quorlane
