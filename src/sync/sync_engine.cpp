// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_engine.h"

#include <set>

#include "store/statements.h"
#include "store/sync_tables.h"

namespace quorlane {

namespace {

// Changes per request; the queue is read again after each batch the server took.
constexpr size_t kChangesPerBatch = 500;
// "Newer than" goes back this far behind the last sync, so that an item the server stored while
// the last sync ran is not missed; items already here are known by their ids.
constexpr int64_t kNewerThanMargin = 3600;

ChangeKind KindOf(QueuedChange kind) {
  switch (kind) {
    case QueuedChange::kRead:
      return ChangeKind::kRead;
    case QueuedChange::kUnread:
      return ChangeKind::kUnread;
    case QueuedChange::kStar:
      return ChangeKind::kStar;
    case QueuedChange::kUnstar:
      return ChangeKind::kUnstar;
  }
  return ChangeKind::kRead;
}

}  // namespace

SyncResult<SyncCounts> CSyncEngine::Run(std::string_view password) {
  SyncResult<SyncCounts> result;
  const int64_t started = context_.now();
  int64_t synced = 0;
  ChannelMap channelOf;
  for (const auto& step : std::initializer_list<std::function<SyncStatus()>>{
           [&] { return context_.client.Login(password); },
           [&] {
             synced = TakeAccount();
             return SyncStatus{};
           },
           [&] { return SendQueue(result.value); }, [&] { return TakeFeeds(channelOf, result.value); },
           [&] { return TakeItems(synced > 0 ? synced - kNewerThanMargin : 0, channelOf, result.value); },
           [&] { return TakeStates(); }}) {
    result.status = step();
    if (!result.Ok()) return result;
  }
  SetSyncedTime(CLockGuard(context_.locks.database), context_.channels, started);
  return result;
}

int64_t CSyncEngine::TakeAccount() {
  CLockGuard held(context_.locks.database);
  EnsureSyncTables(held, context_.news, context_.channels);
  const SyncAccountRow row{KindName(context_.account.kind), context_.account.address, context_.account.user,
                           0};
  const auto kept = SelectSyncAccount(held, context_.channels);
  if (kept && kept->kind == row.kind && kept->address == row.address && kept->user == row.user)
    return kept->synced;
  // Another account, which the server has just let in: what the tables held was the old one's.
  ForgetSyncAccount(held, context_.news, context_.channels);
  SaveSyncAccount(held, context_.channels, row);
  return 0;
}

SyncStatus CSyncEngine::SendQueue(SyncCounts& counts) {
  for (;;) {
    std::vector<SyncQueueRow> rows;
    std::vector<Change> changes;
    {
      CLockGuard held(context_.locks.database);
      rows = SelectSyncQueue(held, context_.news, kChangesPerBatch);
      for (const auto& row : rows) {
        // The later change wins: one made on the server after this one stands.
        const auto item = SelectSyncItem(held, context_.news, row.remoteId);
        if (item && item->updated > row.time) {
          ++counts.droppedChanges;
          continue;
        }
        changes.push_back({row.remoteId, KindOf(row.kind), row.time});
      }
    }
    if (rows.empty()) return {};
    const auto sent = context_.client.SendChanges(changes);
    counts.sentChanges += static_cast<int>(sent.value);
    if (!sent.Ok()) {
      // Only a whole batch leaves the queue; a part sent again does no harm, a mark being a state.
      return sent.status;
    }
    DeleteSyncQueueThrough(CLockGuard(context_.locks.database), context_.news, rows.back().seq);
  }
}

SyncStatus CSyncEngine::TakeFeeds(ChannelMap& channelOf, SyncCounts& counts) {
  const auto folders = context_.client.Folders();
  if (!folders.Ok()) return folders.status;
  const auto feeds = context_.client.Feeds();
  if (!feeds.Ok()) return feeds.status;
  std::map<std::string, std::string, std::less<>> folderTitle;
  for (const auto& folder : folders.value) folderTitle[folder.id] = folder.title;
  for (const auto& feed : feeds.value) {
    const auto title = folderTitle.find(feed.folder);
    const std::string url =
        context_.local.EnsureChannel(feed, title == folderTitle.end() ? std::string_view() : title->second);
    channelOf[feed.id] = url;
    SaveSyncFeed(CLockGuard(context_.locks.database), context_.channels, {feed.id, url, feed.folder});
    ++counts.feeds;
  }
  std::vector<SyncFeedRow> gone;
  {
    CLockGuard held(context_.locks.database);
    for (auto& row : SelectSyncFeeds(held, context_.channels))
      if (channelOf.count(row.remoteId) == 0) gone.push_back(std::move(row));
  }
  for (const auto& row : gone) {
    context_.local.RemoveChannel(row.url);
    ForgetSyncFeed(CLockGuard(context_.locks.database), context_.channels, row.remoteId);
  }
  return {};
}

SyncStatus CSyncEngine::TakeItems(int64_t newerThan, const ChannelMap& channelOf, SyncCounts& counts) {
  ItemQuery query;
  query.newerThan = newerThan;
  do {
    auto page = context_.client.ItemsSince(query);
    if (!page.Ok()) return page.status;
    std::vector<SyncItemRow> taken;
    for (const auto& item : page.value.items) {
      const auto channel = channelOf.find(item.feedId);
      if (channel == channelOf.end()) continue;  // a feed the list did not name yet
      if (SelectSyncItem(CLockGuard(context_.locks.database), context_.news, item.id)) continue;
      const std::string url = context_.local.StoreItem(item, channel->second);
      if (url.empty()) continue;
      context_.local.ApplyState(url, item.read, item.starred);
      taken.push_back({item.id, url, item.updated});
    }
    SaveTaken(taken);
    counts.storedItems += static_cast<int>(taken.size());
    if (!page.value.continuation.empty() && page.value.continuation == query.continuation)
      return SyncStatus::Fail(SyncError::kProtocol, "the item list repeats its continuation");
    query.continuation = std::move(page.value.continuation);
  } while (!query.continuation.empty());
  return {};
}

void CSyncEngine::SaveTaken(const std::vector<SyncItemRow>& rows) {
  if (rows.empty()) return;
  CLockGuard held(context_.locks.database);
  // One transaction a page: a write of its own for each item would wait for the disk each time.
  BeginTransaction(held, context_.news);
  try {
    for (const auto& row : rows) SaveSyncItem(held, context_.news, row);
    CommitTransaction(held, context_.news);
  } catch (...) {
    EndFailedTransaction(held, context_.news);
    throw;
  }
}

SyncStatus CSyncEngine::TakeStates() {
  const auto states = context_.client.ItemIdsWithState();
  if (!states.Ok()) return states.status;
  const std::set<std::string, std::less<>> unread(states.value.unread.begin(), states.value.unread.end());
  const std::set<std::string, std::less<>> starred(states.value.starred.begin(), states.value.starred.end());
  std::vector<SyncItemRow> items;
  std::set<std::string, std::less<>> waiting;
  {
    CLockGuard held(context_.locks.database);
    items = SelectSyncItems(held, context_.news);
    // A change made here while the sync ran is newer than the lists: it keeps its item's state.
    for (auto& row : SelectSyncQueue(held, context_.news, items.size() + 1))
      waiting.insert(std::move(row.url));
  }
  for (const auto& item : items) {
    if (waiting.count(item.url) > 0) continue;
    context_.local.ApplyState(item.url, unread.count(item.remoteId) == 0, starred.count(item.remoteId) > 0);
  }
  return {};
}

}  // namespace quorlane
