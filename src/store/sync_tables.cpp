// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sync_tables.h"

#include <cstdlib>

namespace quorlane {

namespace {

// Keeps the sync account, its feeds, its items and the queue of waiting changes in SQL tables
// spread over two databases. EnsureSyncTables has to run before the other functions can find their
// tables. Changes enter the queue only for addresses present in sync_item, are read back oldest
// first joined with their server ids, and are deleted by sequence number after sending. Each
// function outside the anonymous namespace takes a held DatabaseLock, and each select copies its
// rows into plain structs before it is ended.
int64_t NumberField(const Ovalith::ResultSet& rows, int column) {
  const char* text = rows.GetField(column);
  // A null field gives 0, and so does text that does not start with a number, so callers cannot
  // tell either from a stored 0.
  return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
}

}  // namespace

// The CHECK on the primary key limits the table to one row, which lets the statements below read
// and update it without a where clause.
const TableDefinition kSyncAccountTable = {"sync_account",
                                           "create table sync_account(id INTEGER PRIMARY KEY CHECK (id = 1), "
                                           "kind TEXT NOT NULL, address TEXT NOT NULL, "
                                           "user TEXT NOT NULL, synced INTEGER NOT NULL DEFAULT 0)",
                                           {}};
// Both remote_id and url are unique, so a server id has one channel address and an address belongs
// to one server id.
const TableDefinition kSyncFeedTable = {
    "sync_feed",
    "create table sync_feed(remote_id TEXT PRIMARY KEY, url TEXT NOT NULL UNIQUE, folder TEXT)",
    {}};
// The unique url means a join on it finds at most one row, so a news row never yields two queue
// entries in QueueSyncRows.
const TableDefinition kSyncItemTable = {
    "sync_item",
    "create table sync_item(remote_id TEXT PRIMARY KEY, url TEXT NOT NULL UNIQUE, updated INTEGER NOT NULL "
    "DEFAULT 0)",
    {}};
// AUTOINCREMENT: a seq is never given twice, so a sent change cannot share its seq with a new one.
const TableDefinition kSyncQueueTable = {"sync_queue",
                                         "create table sync_queue(seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                         "item TEXT NOT NULL, kind INTEGER NOT NULL, "
                                         "time INTEGER NOT NULL)",
                                         {}};

void EnsureSyncTables(const HeldLock<DatabaseLock>& held, Ovalith::Database& news,
                      Ovalith::Database& channels) {
  // Another program on the folder may have made them since the schemas were read.
  channels.LoadSchema();
  news.LoadSchema();
  // The selects and writes below expect this split of tables between the databases. Both
  // parameters have the same type, so the compiler will not notice swapped arguments.
  EnsureTable(held, channels, kSyncAccountTable);
  EnsureTable(held, channels, kSyncFeedTable);
  EnsureTable(held, news, kSyncItemTable);
  EnsureTable(held, news, kSyncQueueTable);
}

// Gives an empty optional when no account is stored.
std::optional<SyncAccountRow> SelectSyncAccount(const HeldLock<DatabaseLock>&, Ovalith::Database& channels) {
  Ovalith::Query& query = channels.Executor();
  Ovalith::ResultSet* rows = query.Select("select kind, address, user, synced from sync_account", {});
  std::optional<SyncAccountRow> row;
  if (rows->Next())
    row = SyncAccountRow{rows->FieldText(1), rows->FieldText(2), rows->FieldText(3), NumberField(*rows, 4)};
  query.EndSelect();
  return row;
}

void SaveSyncAccount(const HeldLock<DatabaseLock>& held, Ovalith::Database& channels,
                     const SyncAccountRow& row) {
  const auto before = SelectSyncAccount(held, channels);
  // Only server kind, address and user decide whether it is the same account; the synced time is
  // left out because it is the value being chosen.
  const bool same =
      before && before->kind == row.kind && before->address == row.address && before->user == row.user;
  // For the same account the stored time wins over row.synced: with 1700 stored and a row carrying
  // 0, 1700 is written again. For another account row.synced is written as given, so a caller that
  // wants a fresh start leaves it at its default of 0.
  const std::string synced = std::to_string(same ? before->synced : row.synced);
  channels.Executor().Execute(
      "insert or replace into sync_account(id, kind, address, user, synced) values(1, ?, ?, ?, ?)",
      {row.kind, row.address, row.user, synced});
}

// Changes nothing when there is no account row, as an update never creates one.
void SetSyncedTime(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, int64_t synced) {
  channels.Executor().Execute("update sync_account set synced = ?", {std::to_string(synced)});
}

void ForgetSyncAccount(const HeldLock<DatabaseLock>&, Ovalith::Database& news, Ovalith::Database& channels) {
  // The tables lie in two databases, so each needs its own call.
  channels.Executor().Execute("delete from sync_account; delete from sync_feed");
  // Emptying sync_queue does not restart its AUTOINCREMENT counter, so later changes still get
  // higher seq values than the deleted ones.
  news.Executor().Execute("delete from sync_item; delete from sync_queue");
}

std::vector<SyncFeedRow> SelectSyncFeeds(const HeldLock<DatabaseLock>&, Ovalith::Database& channels) {
  std::vector<SyncFeedRow> result;
  Ovalith::Query& query = channels.Executor();
  Ovalith::ResultSet* rows = query.Select("select remote_id, url, folder from sync_feed order by rowid", {});
  while (rows->Next()) result.push_back({rows->FieldText(1), rows->FieldText(2), rows->FieldText(3)});
  query.EndSelect();
  return result;
}

// The replace removes whatever row collides on remote_id or on url. Saving id B with an address
// stored under id A therefore drops A's row. A replaced row is inserted anew, which can move the
// feed to the end of the rowid order used by SelectSyncFeeds.
void SaveSyncFeed(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, const SyncFeedRow& row) {
  channels.Executor().Execute("insert or replace into sync_feed(remote_id, url, folder) values(?, ?, ?)",
                              {row.remoteId, row.url, row.folder});
}

// Only the feed's row goes. sync_item has no feed column, so the feed's items stay known as server
// items, and an unknown id deletes nothing.
void ForgetSyncFeed(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, std::string_view remoteId) {
  channels.Executor().Execute("delete from sync_feed where remote_id = ?", {remoteId});
}

bool IsSyncChannel(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, std::string_view url) {
  Ovalith::Query& query = channels.Executor();
  // The address must match the stored text exactly. The answer is taken from the result set before
  // EndSelect closes the select.
  const bool found = query.Select("select 1 from sync_feed where url = ?", {url})->Next();
  query.EndSelect();
  return found;
}

std::optional<SyncItemRow> SelectSyncItem(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                          std::string_view remoteId) {
  Ovalith::Query& query = news.Executor();
  Ovalith::ResultSet* rows =
      query.Select("select remote_id, url, updated from sync_item where remote_id = ?", {remoteId});
  std::optional<SyncItemRow> row;
  if (rows->Next()) row = SyncItemRow{rows->FieldText(1), rows->FieldText(2), NumberField(*rows, 3)};
  query.EndSelect();
  return row;
}

// The statement has no order by, so callers must not count on any order of the items.
std::vector<SyncItemRow> SelectSyncItems(const HeldLock<DatabaseLock>&, Ovalith::Database& news) {
  std::vector<SyncItemRow> result;
  Ovalith::Query& query = news.Executor();
  Ovalith::ResultSet* rows = query.Select("select remote_id, url, updated from sync_item", {});
  while (rows->Next()) result.push_back({rows->FieldText(1), rows->FieldText(2), NumberField(*rows, 3)});
  query.EndSelect();
  return result;
}

// Overwrites the updated time without comparing it to the stored one; keeping the later of the two
// is up to the caller.
void SaveSyncItem(const HeldLock<DatabaseLock>&, Ovalith::Database& news, const SyncItemRow& row) {
  news.Executor().Execute("insert or replace into sync_item(remote_id, url, updated) values(?, ?, ?)",
                          {row.remoteId, row.url, std::to_string(row.updated)});
}

bool QueueSyncChange(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::string_view url,
                     QueuedChange kind, int64_t time) {
  // Taking url from sync_item makes the insert its own filter: a local item matches no row and
  // nothing is queued. The kind is stored as its enum number, so those numbers must not change
  // while rows wait in the queue.
  news.Executor().Execute(
      "insert into sync_queue(item, kind, time) select url, ?, ? from sync_item where url = ?",
      {std::to_string(static_cast<int>(kind)), std::to_string(time), url});
  return news.Changes() > 0;
}

int QueueSyncRows(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::span<const int64_t> rowids,
                  QueuedChange kind, int64_t time) {
  // Without rows there is nothing to insert, and the statement is not run.
  if (rowids.empty()) return 0;
  std::string array = "[";
  // The length is 1 while only the bracket is there, so the first id gets no comma: rowids 3 and 7
  // become [3,7]. The whole list is then one bound parameter, whatever its length.
  for (const int64_t rowid : rowids) array += (array.size() > 1 ? "," : "") + std::to_string(rowid);
  array += "]";
  // In the rows' order, so that the server hears the changes as they were made.
  news.Executor().Execute(
      "insert into sync_queue(item, kind, time) select c.url, ?, ? from news_cont c join sync_item i on "
      "i.url = c.url where c.rowid in (select value from json_each(?)) order by c.rowid",
      {std::to_string(static_cast<int>(kind)), std::to_string(time), array});
  // Can be less than rowids.size(), because local items are left out by the join and a rowid given
  // twice matches its row once.
  return static_cast<int>(news.Changes());
}

std::vector<SyncQueueRow> SelectSyncQueue(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                          size_t limit) {
  std::vector<SyncQueueRow> result;
  Ovalith::Query& query = news.Executor();
  // An item forgotten since its change was queued has no server id: its change is dropped by
  // the join and removed with the next sent ones.
  Ovalith::ResultSet* rows = query.Select(
      "select q.seq, q.item, i.remote_id, q.kind, q.time from sync_queue q join sync_item i on i.url = "
      "q.item "
      "order by q.seq limit ?",
      {std::to_string(limit)});
  // Fields are numbered from 1 in the order of the select list, so a change to that list must be
  // matched here.
  while (rows->Next()) {
    result.push_back({NumberField(*rows, 1), rows->FieldText(2), rows->FieldText(3),
                      static_cast<QueuedChange>(NumberField(*rows, 4)), NumberField(*rows, 5)});
  }
  query.EndSelect();
  return result;
}

// Works on a range, not on the exact rows sent. With 4, 5 and 6 queued and the item of 5
// forgotten, SelectSyncQueue returns 4 and 6, and deleting through 6 clears 5 as well. Changes
// queued meanwhile have a higher seq and stay.
void DeleteSyncQueueThrough(const HeldLock<DatabaseLock>&, Ovalith::Database& news, int64_t seq) {
  news.Executor().Execute("delete from sync_queue where seq <= ?", {std::to_string(seq)});
}

}  // namespace quorlane
