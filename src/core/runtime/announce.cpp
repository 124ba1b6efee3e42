// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/announce.h"

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/reports/title_text.h"

namespace quorlane {

void ShowReadState(ReportRow& row, bool unread) {
  row.image = unread ? list_image::kUnread : list_image::kRead;
  row.bold = unread;
  row.previewDepth = unread ? 2 : 0;
}

bool ShowsRead(const ReportRow& row) { return row.image == list_image::kRead; }

std::string_view ListTitle(std::string_view title, std::string& decoded) {
  // Only tags, references and blanks other than single inner spaces change a title.
  bool plain = !title.starts_with(' ') && !title.ends_with(' ');
  for (size_t i = 0; plain && i < title.size(); ++i) {
    const char c = title[i];
    plain = c != '<' && c != '&' && c != '\t' && c != '\n' && c != '\r' && c != '\f' &&
            (c != ' ' || title[i + 1] != ' ');  // never past the last: it is no blank
  }
  if (plain) return title;
  decoded = TitleText(title);
  return decoded;
}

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

void CChannelPaths::TakeAll(const HeldLock<ViewLock>& held, const CChannelList& channels) {
  // The first row of an address gives its path, as Find does.
  for (const ChannelEntry& entry : channels.All(held)) paths_.try_emplace(entry.address, entry.path);
}

std::string_view CChannelPaths::Taken(std::string_view source) {
  if (last_ != nullptr && *lastSource_ == source) return *last_;
  const auto it = paths_.find(source);
  if (it == paths_.end()) return {};
  lastSource_ = &it->first;
  last_ = &it->second;
  return it->second;
}

namespace {

static_assert(list_column::kRead == 0 && list_column::kTitle == 1 && list_column::kPath == 2 &&
              list_column::kPublished == 3 && list_column::kAddress == 4);

ReportRow ListRow(const NewsItemRecord& record, std::string_view title, std::string_view path) {
  ReportRow row;
  row.cells = {"", title, path, FieldText(record.publicationTime), FieldText(record.url)};
  ShowReadState(row, record.readFlag[0] == 'N');
  return row;
}

// The read column sorts by the flag and the source column by the address.
std::array<std::string_view, 4> ListKeys(const NewsItemRecord& record, std::string_view title) {
  return {FieldText(record.readFlag), title, record.source, FieldText(record.publicationTime)};
}

void BeforeRows(CReportModel& list) {
  if (list.RowCount() == 0) {
    // The first row of a new list: the emptied list is drawn at once and its viewer gets a
    // moment to show it before rows stream in, so an old list never stays on the screen
    // under the first new rows. The wait holds the view lock, so it comes once per list: a
    // worker marking a channel's state waits those 10 ms at most, and no store waits at all.
    list.Redraw();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (list.VerticalPageSize() == 1) list.RequestLayout();
}

}  // namespace

void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths, std::string_view countAfter) {
  if (paths != nullptr) {
    AnnounceListedItems(viewLock, views, current, std::span(&record, 1), *paths);
    return;
  }
  const std::string title = TitleText(FieldText(record.title));
  const std::string_view source = record.source;
  CReportModel& list = views.newsList;
  CChannelList& channels = views.channels;

  CLockGuard guard(viewLock);
  // An address that stands in several directories is shown and counted by its first row.
  const ChannelEntry* channel = channels.Find(guard, source);
  if (current.Shows(source)) {
    BeforeRows(list);
    const auto keys = ListKeys(record, title);
    list.InsertSorted(ListRow(record, title, channel != nullptr ? channel->path : std::string_view()), keys);
  }
  if (FieldText(record.publicationTime) <= countAfter) return;
  // The directories above the channel keep their counts; every row of the address counts it, as
  // the store's counts do.
  const bool unread = record.readFlag[0] == 'N';
  for (const ChannelEntry* alike : channels.Alike(guard, source)) {
    if (alike->address == source) channels.RaiseCounts(guard, *alike, 1, unread ? 1 : 0);
  }
}

void AnnounceListedItems(ViewLock& viewLock, ViewModels& views, const CCurrentChannel& current,
                         std::span<const NewsItemRecord> records, CChannelPaths& paths,
                         const std::function<bool()>& stop) {
  // The titles are cleaned before the lock is taken; the keys view them and the records.
  std::vector<const NewsItemRecord*> shown;
  std::vector<std::string_view> titles;
  std::vector<std::string> decoded;  // never grows past its first size: the titles view it
  shown.reserve(records.size());
  titles.reserve(records.size());
  decoded.reserve(records.size());
  const std::string channel = current.Get();  // once for the batch, as Shows would say
  for (const NewsItemRecord& record : records) {
    if (!channel.empty() && channel != record.source) continue;
    shown.push_back(&record);
    titles.push_back(ListTitle(FieldText(record.title), decoded.emplace_back()));
  }
  if (shown.empty()) return;
  std::vector<std::array<std::string_view, 4>> keys;
  std::vector<SortedRow> rows;
  keys.reserve(shown.size());
  rows.reserve(shown.size());
  CLockGuard guard(viewLock);
  for (size_t i = 0; i < shown.size(); ++i) {
    const NewsItemRecord& record = *shown[i];
    const auto& key = keys.emplace_back(ListKeys(record, titles[i]));
    rows.push_back({ListRow(record, titles[i], paths.Of(guard, views.channels, record.source)), key});
  }
  BeforeRows(views.newsList);
  views.newsList.InsertSorted(rows, stop);
}

}  // namespace quorlane
