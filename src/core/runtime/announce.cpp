#include "core/runtime/announce.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

namespace quorlane {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// An empty cell counts as 0.
std::string Add(std::string_view count, int more) {
  return std::to_string(std::atoi(std::string(count).c_str()) + more);
}

void RaiseCounts(ReportModel& tree, int row, int total, int unread) {
  tree.ChangeRow(row, [total, unread](ReportRow& changed) {
    changed.cells.Set(tree_column::kTotal, Add(changed.cells[tree_column::kTotal], total));
    if (unread == 0) return;
    changed.cells.Set(tree_column::kUnread, Add(changed.cells[tree_column::kUnread], unread));
    changed.bold = true;
  });
}

int FindChannelRow(const ReportModel& tree, std::string_view source) {
  return source.empty() ? -1 : tree.FindRow(tree_column::kAddress, source);
}

}  // namespace

std::string CleanListTitle(std::string_view title) {
  std::string text(title);
  const size_t open = text.find('<');
  if (open != std::string::npos) {
    const size_t close = text.find('>', open);
    if (close != std::string::npos) text.erase(open, close - open + 1);
  }
  ReplaceAll(text, "&nbsp;", " ");
  ReplaceAll(text, "&quot;", "\"");
  return text;
}

std::string ChannelPath(const HeldLock<ViewLock>&, const ReportModel& tree, std::string_view source) {
  int row = tree.FindRow(tree_column::kAddress, source);
  std::string path;
  for (int level = 0; level < 3 && row >= 0; ++level, row = tree.Parent(row)) {
    if (level > 0) path.insert(0, kPathSeparator);
    path.insert(0, tree.Text(row, tree_column::kName));
  }
  return path;
}

CChannelPaths::Channel& CChannelPaths::Find(std::string_view source) {
  if (last_ != nullptr && *lastSource_ == source) return *last_;
  auto it = channels_.find(source);
  if (it == channels_.end()) it = channels_.emplace(std::string(source), Channel()).first;
  lastSource_ = &it->first;
  last_ = &it->second;
  return it->second;
}

const std::string& CChannelPaths::Of(const HeldLock<ViewLock>& held, const ReportModel& tree,
                                     std::string_view source) {
  Channel& channel = Find(source);
  if (!channel.path) channel.path = ChannelPath(held, tree, source);
  return *channel.path;
}

int CChannelPaths::RowOf(const HeldLock<ViewLock>&, const ReportModel& tree, std::string_view source) {
  Channel& channel = Find(source);
  if (channel.row < 0 || tree.Text(channel.row, tree_column::kAddress) != source) {
    channel.row = FindChannelRow(tree, source);
  }
  return channel.row;
}

void CChannelPaths::Raise(std::string_view source, bool unread) {
  Channel& channel = Find(source);
  ++channel.total;
  if (unread) ++channel.unread;
  ++raised_;
}

void CChannelPaths::PutCounts(const HeldLock<ViewLock>& held, ReportModel& tree) {
  for (auto& [source, channel] : channels_) {
    if (channel.total == 0) continue;
    RaiseCounts(tree, RowOf(held, tree, source), channel.total, channel.unread);
    channel.total = channel.unread = 0;
  }
  raised_ = 0;
}

void AnnounceNewsItem(ViewLock& viewLock, ViewModels& views, const CurrentChannel& current,
                      const NewsItemRecord& record, CChannelPaths* paths) {
  const std::string title = CleanListTitle(FieldText(record.title));
  const std::string_view source = record.source;
  const bool unread = record.readFlag[0] == 'N';
  ReportModel& list = views.newsList;
  ReportModel& tree = views.channelTree;

  CLockGuard guard(viewLock);
  if (current.Shows(source)) {
    if (list.RowCount() == 0) {
      list.Redraw();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (list.VerticalPageSize() == 1) list.RequestLayout();
    ReportRow row;
    static_assert(list_column::kRead == 0 && list_column::kTitle == 1 && list_column::kPath == 2 &&
                  list_column::kPublished == 3 && list_column::kAddress == 4);
    const std::string path =
        paths != nullptr ? paths->Of(guard, tree, source) : ChannelPath(guard, tree, source);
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
    RaiseCounts(tree, FindChannelRow(tree, source), 1, unread ? 1 : 0);
    return;
  }
  paths->Raise(source, unread);
  if (paths->CountsDue()) paths->PutCounts(guard, tree);
}

}  // namespace quorlane
