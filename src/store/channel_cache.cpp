// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/channel_cache.h"

#include <cstdlib>
#include <string>

namespace quorlane {

namespace {

// Keeps at most one row for each address it stores, holding two texts and a number from an earlier
// download. Storing deletes the old row and inserts the new one under a guard it takes itself,
// while selecting and forgetting rely on a lock the caller already holds. None of these functions
// creates the table, so it must exist before they run.
constexpr IndexDefinition kChannelCacheIndexes[] = {
    {"channel_cache_url", "create index if not exists channel_cache_url on channel_cache(url)"},
};

}  // namespace

const TableDefinition kChannelCacheTable = {
    "channel_cache",
    "create table channel_cache(url CHAR(256), etag CHAR(256), modified CHAR(64), result INTEGER)",
    kChannelCacheIndexes};

std::optional<ChannelCacheRow> SelectChannelCache(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                                                  std::string_view url) {
  Ovalith::ResultSet* rows =
      channels.Executor().Select("select etag, modified, result from channel_cache where url = ?", {url});
  if (!rows->Next()) return std::nullopt;
  // A NULL result column reads as empty text, which atoi turns into 0.
  return ChannelCacheRow{rows->FieldText(1), rows->FieldText(2), std::atoi(rows->FieldText(3).c_str())};
}

void ForgetChannelCache(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                        std::optional<std::string_view> url) {
  if (url) {
    channels.Executor().Execute("delete from channel_cache where url = ?", {*url});
  } else {
    channels.Executor().Execute("delete from channel_cache");
  }
}

void StoreChannelCache(Ovalith::Database& channels, DatabaseLock& database, std::string_view url,
                       const ChannelCacheRow& row) {
  CLockGuard guard(database);
  // The index on url is not unique, so without this delete a second store would leave two rows.
  ForgetChannelCache(guard, channels, url);
  channels.Executor().Execute("insert into channel_cache(url, etag, modified, result) values(?, ?, ?, ?)",
                              {url, row.etag, row.lastModified, std::to_string(row.result)});
}

}  // namespace quorlane
