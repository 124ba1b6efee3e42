// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/locks.h"
#include "store/database.h"
#include "store/statements.h"

// What ties the store to a feed server's account: tables of our own, made when missing, that a
// reader of the older files ignores. In the channel database the account (one row) and its
// feeds, whose channel addresses mark the channels that are the account's; in the news database
// the items that came from the server and the changes made here that wait for it, so that a
// change and its place in the queue are written in one transaction.
namespace quorlane {

extern const TableDefinition kSyncAccountTable;
extern const TableDefinition kSyncFeedTable;
extern const TableDefinition kSyncItemTable;
extern const TableDefinition kSyncQueueTable;

// Creates whichever of the four tables is missing.
void EnsureSyncTables(const HeldLock<DatabaseLock>&, Ovalith::Database& news, Ovalith::Database& channels);

struct SyncAccountRow {
  std::string kind;  // "greader" or "ttrss"
  std::string address;
  std::string user;
  int64_t synced = 0;  // when the last whole sync began, in the server's terms; 0: never
};

[[nodiscard]] std::optional<SyncAccountRow> SelectSyncAccount(const HeldLock<DatabaseLock>&,
                                                              Ovalith::Database& channels);
// Replaces the account; a different server or user starts over with synced 0.
void SaveSyncAccount(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, const SyncAccountRow& row);
void SetSyncedTime(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, int64_t synced);
// The account and every feed and item it brought; the queue too, whose changes have no server
// any more. Stored channels and items stay, as local ones.
void ForgetSyncAccount(const HeldLock<DatabaseLock>&, Ovalith::Database& news, Ovalith::Database& channels);

struct SyncFeedRow {
  std::string remoteId;
  std::string url;     // the channel's address here
  std::string folder;  // the remote folder's id; empty for none
};

[[nodiscard]] std::vector<SyncFeedRow> SelectSyncFeeds(const HeldLock<DatabaseLock>&,
                                                       Ovalith::Database& channels);
void SaveSyncFeed(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, const SyncFeedRow& row);
void ForgetSyncFeed(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, std::string_view remoteId);
// Whether the channel is the account's (a local channel never goes to the server).
[[nodiscard]] bool IsSyncChannel(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                                 std::string_view url);

struct SyncItemRow {
  std::string remoteId;
  std::string url;      // the stored item's address
  int64_t updated = 0;  // the server's latest change of the item that was taken here
};

[[nodiscard]] std::optional<SyncItemRow> SelectSyncItem(const HeldLock<DatabaseLock>&,
                                                        Ovalith::Database& news, std::string_view remoteId);
[[nodiscard]] std::vector<SyncItemRow> SelectSyncItems(const HeldLock<DatabaseLock>&,
                                                       Ovalith::Database& news);
void SaveSyncItem(const HeldLock<DatabaseLock>&, Ovalith::Database& news, const SyncItemRow& row);

// The kinds as the queue keeps them.
enum class QueuedChange { kRead = 0, kUnread = 1, kStar = 2, kUnstar = 3 };

struct SyncQueueRow {
  int64_t seq = 0;
  std::string url;       // the stored item's address
  std::string remoteId;  // its id on the server
  QueuedChange kind = QueuedChange::kRead;
  int64_t time = 0;
};

// Queues a change of a stored item when it came from the server; a local item is left alone.
// Run it in the transaction of the change itself. True when the change was queued.
bool QueueSyncChange(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::string_view url,
                     QueuedChange kind, int64_t time);
// Queues one change for each of the news rows (rowids of news_cont) that came from the server,
// in one statement whatever their number: a mark of a whole channel stays one step.
int QueueSyncRows(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::span<const int64_t> rowids,
                  QueuedChange kind, int64_t time);
// The oldest waiting changes first, at most limit of them.
[[nodiscard]] std::vector<SyncQueueRow> SelectSyncQueue(const HeldLock<DatabaseLock>&,
                                                        Ovalith::Database& news, size_t limit);
// Removes the changes up to and including seq, once the server has taken them.
void DeleteSyncQueueThrough(const HeldLock<DatabaseLock>&, Ovalith::Database& news, int64_t seq);

}  // namespace quorlane
