// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/channel_options_table.h"

#include <cstdlib>

namespace quorlane {

namespace {

// Reads, saves and removes per-address choices in a table that may not exist yet. Selecting and
// forgetting first look for the table in the loaded schema and treat its absence as no rows, so
// only a save that chooses something creates it. A column left NULL means no choice, and that
// distinction is kept in both directions. The caller holds the database lock throughout.
constexpr const char* kColumns = "select url, period, conversion from channel_options";

// Whether the table is there, reading the schema again when it was not: another program on the
// folder may have made it since.
bool HasTable(Ovalith::Database& channels) {
  // A hit in the loaded schema skips the reload; a miss costs only a version query when the schema
  // is unchanged.
  if (channels.GetSchema() != nullptr && channels.GetSchema()->HasObject(kChannelOptionsTable.name, "table"))
    return true;
  channels.LoadSchema();
  return channels.GetSchema()->HasObject(kChannelOptionsTable.name, "table");
}

ChannelOptionsRow RowOf(const Ovalith::ResultSet& rows) {
  ChannelOptionsRow row{rows.FieldText(1), std::nullopt, std::nullopt};
  // GetField returns null for SQL NULL, so an unset period stays empty while a stored 0 becomes a
  // real 0, which FieldText with atoi could not tell apart.
  if (const char* period = rows.GetField(2)) row.period = std::atoi(period);
  if (const char* conversion = rows.GetField(3)) row.conversion = conversion;
  return row;
}

}  // namespace

const TableDefinition kChannelOptionsTable = {
    "channel_options",
    "create table channel_options(url TEXT PRIMARY KEY, period INTEGER, conversion TEXT)",
    {}};

std::vector<ChannelOptionsRow> SelectAllChannelOptions(const HeldLock<DatabaseLock>&,
                                                       Ovalith::Database& channels) {
  std::vector<ChannelOptionsRow> result;
  if (!HasTable(channels)) return result;
  Ovalith::Query& query = channels.Executor();
  Ovalith::ResultSet* rows = query.Select(kColumns, {});
  while (rows->Next()) result.push_back(RowOf(*rows));
  query.EndSelect();
  return result;
}

std::optional<ChannelOptionsRow> SelectChannelOptions(const HeldLock<DatabaseLock>&,
                                                      Ovalith::Database& channels, std::string_view url) {
  if (!HasTable(channels)) return std::nullopt;
  Ovalith::Query& query = channels.Executor();
  Ovalith::ResultSet* rows = query.Select(std::string(kColumns) + " where url = ?", {url});
  std::optional<ChannelOptionsRow> row;
  if (rows->Next()) row = RowOf(*rows);
  // Only one step was taken, so the statement may still hold the file's read lock; ending it here
  // releases that. The row already owns copies of its texts.
  query.EndSelect();
  return row;
}

void SaveChannelOptions(const HeldLock<DatabaseLock>& held, Ovalith::Database& channels,
                        const ChannelOptionsRow& row) {
  // An empty conversion string still counts as a choice and is stored as text, not NULL.
  if (!row.period && !row.conversion) {
    ForgetChannelOptions(held, channels, row.url);
    return;
  }
  channels.LoadSchema();  // another program may have made the table since the schema was read
  EnsureTable(held, channels, kChannelOptionsTable);
  // Value only views its text, so this string must outlive the Execute call.
  const std::string period = row.period ? std::to_string(*row.period) : std::string();
  // The replace depends on url being the primary key.
  channels.Executor().Execute(
      "insert or replace into channel_options(url, period, conversion) values(?, ?, ?)",
      {row.url, row.period ? Ovalith::Value(period) : std::nullopt,
       row.conversion ? Ovalith::Value(*row.conversion) : std::nullopt});
}

void ForgetChannelOptions(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                          std::optional<std::string_view> url) {
  if (!HasTable(channels)) return;
  if (url) {
    channels.Executor().Execute("delete from channel_options where url = ?", {*url});
  } else {
    channels.Executor().Execute("delete from channel_options");
  }
}

}  // namespace quorlane
