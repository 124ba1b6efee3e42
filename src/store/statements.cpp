// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/statements.h"

#include <array>

namespace quorlane {
namespace {

using Ovalith::Database;
using Ovalith::ResultSet;
using Ovalith::Value;
using Values = std::vector<Value>;

constexpr IndexDefinition kNewsContIndexes[] = {
    {"news_cont_url", "create index if not exists news_cont_url on news_cont(url)"},
    // Holds every column the news list reads, in its order, so the list never reads the table.
    {"news_cont_list",
     "create index if not exists news_cont_list on news_cont(pubtime, title, source, url, readflag)"},
};
constexpr IndexDefinition kNewsUrlIndexes[] = {
    {"news_url_url_source", "create index if not exists news_url_url_source on news_url(url, source)"},
};
constexpr IndexDefinition kChannelsIndexes[] = {
    {"channels_url", "create index if not exists channels_url on channels(url)"},
    // The import's duplicate check reads desc as well as url.
    {"channels_desc", "create index if not exists channels_desc on channels(desc)"},
};
constexpr IndexDefinition kChannelResultsIndexes[] = {
    {"channel_results_url", "create index if not exists channel_results_url on channel_results(url)"},
};

// Rows of the news list, by whether a search text and a channel are given.
constexpr std::array<std::array<const char*, 2>, 2> kNewsList = {{
    {"select title, source, url, pubtime, readflag from news_cont where pubtime > ? "
     "order by pubtime desc",
     "select title, source, url, pubtime, readflag from news_cont where pubtime > ? and source = ? "
     "order by pubtime desc"},
    {"select title, source, url, pubtime, readflag from news_cont where pubtime > ? and title like ? "
     "order by pubtime desc",
     "select title, source, url, pubtime, readflag from news_cont where pubtime > ? and title like ? "
     "and source = ? order by pubtime desc"},
}};

// Ends the select of a Query when its caller has what it needs, read to the end or not, so
// that no statement keeps the file's read lock until the next select.
class SelectScope {
 public:
  explicit SelectScope(Database& database) : query_(database.Executor()) {}
  ~SelectScope() { query_.EndSelect(); }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
  Ovalith::Query& query() { return query_; }

 private:
  Ovalith::Query& query_;
};

void ForEachRow(Database& database, std::string_view sql, const Values& values,
                const std::function<bool(const ResultSet&)>& onRow) {
  SelectScope scope(database);
  ResultSet* rows = scope.query().Select(sql, values);
  while (rows->Next()) {
    if (!onRow(*rows)) return;
  }
}

// Appends as it reads, so the rows read before a failure stay with the caller.
template <typename Row, typename Make>
void CollectRows(Database& database, std::string_view sql, const Values& values, std::vector<Row>& result,
                 Make make) {
  ForEachRow(database, sql, values, [&](const ResultSet& rows) {
    result.push_back(make(rows));
    return true;
  });
}

template <typename Row, typename Make>
std::vector<Row> CollectRows(Database& database, std::string_view sql, const Values& values, Make make) {
  std::vector<Row> result;
  CollectRows(database, sql, values, result, make);
  return result;
}

bool HasRow(Database& database, std::string_view sql, const Values& values) {
  SelectScope scope(database);
  return scope.query().Select(sql, values)->Next();
}

void ExecuteAndReload(Database& database, std::string_view sql, const Values& values = {}) {
  database.Executor().Execute(sql, values);
  database.LoadSchema();
}

// The check and the insert under one hold of the lock, so no other thread can insert the same
// key between them, and in one write transaction, so no other program can either. The insert's
// values are made only for a key not found. The schema is read again before the commit, so a
// failure of either leaves nothing stored.
bool InsertUnlessFound(Database& database, DatabaseLock& lock, std::string_view check,
                       const Values& checkValues, std::string_view insert,
                       const std::function<Values()>& insertValues) {
  CLockGuard guard(lock);
  const bool own = !database.InTransaction();
  if (own) BeginTransaction(guard, database);
  try {
    const bool absent = !HasRow(database, check, checkValues);
    if (absent) database.Executor().Execute(insert, insertValues());
    database.LoadSchema();
    if (own) CommitTransaction(guard, database);
    return absent;
  } catch (const Ovalith::SQLException&) {
    if (own) EndFailedTransaction(guard, database);
    throw;
  }
}

bool InsertUnlessFound(Database& database, DatabaseLock& lock, std::string_view check,
                       const Values& checkValues, std::string_view insert, const Values& insertValues) {
  return InsertUnlessFound(database, lock, check, checkValues, insert, [&] { return insertValues; });
}

ChannelRow ChannelNameOf(const ResultSet& rows) { return {rows.FieldText(1), rows.FieldText(2), {}}; }
DirectoryRow DirectoryOf(const ResultSet& rows) { return {rows.FieldText(1), rows.FieldText(2)}; }

}  // namespace

const TableDefinition kNewsContTable = {
    "news_cont",
    "create table news_cont(title VARCHAR(256), url VARCHAR(256), pubtime CHAR(20), source CHAR(20), "
    "content VARCHAR(64000), readflag CHAR(1))",
    kNewsContIndexes};
const TableDefinition kNewsUrlTable = {"news_url", "create table news_url(url CHAR(256), source CHAR(256))",
                                       kNewsUrlIndexes};
const TableDefinition kChannelsTable = {
    "channels",
    "create table channels(url CHAR(256), desc CHAR(20), disp_tree_id CHAR(256), offline CHAR(1)) ",
    kChannelsIndexes};
const TableDefinition kDispTreeTable = {
    "disp_tree", "create table disp_tree(name CHAR(256), id CHAR(8), father_id CHAR(8), desc CHAR(20))", {}};

const TableDefinition kChannelResultsTable = {
    "channel_results", "create table channel_results(url TEXT, result TEXT, at CHAR(19))",
    kChannelResultsIndexes};

bool EnsureTable(const HeldLock<DatabaseLock>&, Database& database, const TableDefinition& table,
                 IndexPolicy indexes, DiagnosticsSink& log) {
  if (database.GetSchema() == nullptr) database.LoadSchema();
  const Ovalith::SchemaList& schema = *database.GetSchema();
  bool created = false;
  if (!schema.HasObject(table.name, "table")) {
    database.Executor().Execute(table.sql);
    created = true;
  }
  if (created || indexes == IndexPolicy::kWhenMissing) {
    for (const IndexDefinition& index : table.indexes) {
      if (schema.HasObject(index.name, "index")) continue;
      // Only speed depends on an index: a store we may not change (read-only media, a file of
      // another program of this format) is used without it.
      try {
        database.Executor().Execute(index.sql);
        created = true;
      } catch (const Ovalith::SQLException& e) {
        Diagnose(log, "index %s not created: %s\n", index.name, e.Message().c_str());
      }
    }
  }
  if (created) database.LoadSchema();
  return created;
}

void EnsureStoreTables(const HeldLock<DatabaseLock>& held, Database& news, Database& channels,
                       DiagnosticsSink& log) {
  EnsureTable(held, news, kNewsContTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, news, kNewsUrlTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, channels, kChannelsTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, channels, kDispTreeTable, IndexPolicy::kWhenMissing, log);
  news.LoadSchema();
  channels.LoadSchema();
}

void SelectChannelNames(const HeldLock<DatabaseLock>&, Database& channels, std::vector<ChannelRow>& rows) {
  CollectRows(channels, "select url, desc from channels", {}, rows, ChannelNameOf);
}

std::vector<DirectoryRow> SelectChildDirectories(const HeldLock<DatabaseLock>&, Database& channels,
                                                 std::string_view fatherId) {
  return CollectRows<DirectoryRow>(channels, "select name, id from disp_tree where father_id = ?", {fatherId},
                                   DirectoryOf);
}

void SelectChannels(const HeldLock<DatabaseLock>&, Database& channels, std::vector<ChannelRow>& rows) {
  CollectRows(channels, "select url, desc, disp_tree_id from channels", {}, rows,
              [](const ResultSet& row) -> ChannelRow {
                return {row.FieldText(1), row.FieldText(2), row.FieldText(3)};
              });
}

void EnsureNewsTables(const HeldLock<DatabaseLock>& held, Database& news, DiagnosticsSink& log) {
  EnsureTable(held, news, kNewsUrlTable, IndexPolicy::kWithNewTable, log);
  EnsureTable(held, news, kNewsContTable, IndexPolicy::kWithNewTable, log);
}

void SelectNewsList(const HeldLock<DatabaseLock>&, Database& news, const NewsListFilter& filter,
                    const std::function<bool(const NewsListRow&)>& onRow) {
  Values values{filter.cutoff};
  std::string pattern;
  if (filter.search) {
    pattern.reserve(filter.search->size() + 2);
    pattern.append(1, '%').append(*filter.search).append(1, '%');
    values.emplace_back(pattern);
  }
  if (filter.channel) values.emplace_back(*filter.channel);
  const char* sql = kNewsList[filter.search ? 1 : 0][filter.channel ? 1 : 0];
  ForEachRow(news, sql, values, [&](const ResultSet& rows) {
    return onRow(
        {rows.FieldView(1), rows.FieldView(2), rows.FieldView(3), rows.FieldView(4), rows.FieldView(5)});
  });
}

bool IsPageRecorded(const HeldLock<DatabaseLock>&, Database& news, std::string_view url,
                    std::string_view source) {
  return HasRow(news, "select url from news_url where url = ? and source = ?", {url, source});
}

bool IsPageRecordedAnywhere(const HeldLock<DatabaseLock>&, Database& news, std::string_view url) {
  return HasRow(news, "select url from news_url where url = ?", {url});
}

bool RecordPage(Database& news, DatabaseLock& database, std::string_view url, std::string_view source) {
  return InsertUnlessFound(news, database, "select url from news_url where url = ? and source = ?",
                           {url, source}, "insert into news_url (url, source) values (?, ?)", {url, source});
}

bool IsNewsItemStored(const HeldLock<DatabaseLock>&, Database& news, std::string_view url) {
  return HasRow(news, "select url from news_cont where url = ?", {url});
}

bool StoreNewsItemRow(Database& news, DatabaseLock& database, const NewNewsItem& item) {
  return StoreNewsItemRow(news, database, item.url, [&] { return item; });
}

bool StoreNewsItemRow(Database& news, DatabaseLock& database, std::string_view url,
                      const std::function<NewNewsItem()>& make) {
  return InsertUnlessFound(
      news, database, "select url from news_cont where url = ?", {url},
      "insert into news_cont (title, url, pubtime, source, content, readflag) values (?, ?, ?, ?, ?, ?)",
      [&] {
        const NewNewsItem item = make();
        return Values{item.title, url, item.pubtime, item.source, item.content, "N"};
      });
}

void ClearOfflineContent(const HeldLock<DatabaseLock>&, Database& news) {
  ExecuteAndReload(news, "delete from news_cont");
}

void DeleteChannel(const HeldLock<DatabaseLock>&, Database& channels, std::string_view url) {
  ExecuteAndReload(channels, "delete from channels where url = ?", {url});
}

std::optional<NewsItemRow> SelectNewsItem(const HeldLock<DatabaseLock>&, Database& news,
                                          std::string_view url) {
  std::optional<NewsItemRow> item;
  ForEachRow(news, "select title, url, pubtime, readflag, content, source from news_cont where url = ?",
             {url}, [&](const ResultSet& rows) {
               item = NewsItemRow{rows.FieldText(1), rows.FieldText(2), rows.FieldText(3),
                                  rows.FieldText(4), rows.FieldText(5), rows.FieldText(6)};
               return false;
             });
  return item;
}

void MarkNewsItemRead(const HeldLock<DatabaseLock>&, Database& news, std::string_view url) {
  news.Executor().Execute("update news_cont set readflag = ? where url = ?", {"Y", url});
}

std::vector<DirectoryRow> SelectAllDirectories(const HeldLock<DatabaseLock>&, Database& channels) {
  return CollectRows<DirectoryRow>(channels, "select name, id from disp_tree", {}, DirectoryOf);
}

bool AddDirectory(Database& channels, DatabaseLock& database, std::string_view name, std::string_view id,
                  std::string_view fatherId) {
  return InsertUnlessFound(channels, database, "select name from disp_tree where father_id = ? and name = ?",
                           {fatherId, name},
                           "insert into disp_tree (name, id, father_id, desc) values (?, ?, ?, ?)",
                           {name, id, fatherId, std::nullopt});
}

bool AddChannel(Database& channels, DatabaseLock& database, std::string_view url, std::string_view desc,
                std::string_view directoryId) {
  return InsertUnlessFound(
      channels, database, "select url from channels where (url = ? or desc = ?) and disp_tree_id = ?",
      {url, desc, directoryId}, "insert into channels (url, desc, disp_tree_id) values (?, ?, ?)",
      {url, desc, directoryId});
}

void DeleteDirectory(const HeldLock<DatabaseLock>&, Database& channels, std::string_view id) {
  ExecuteAndReload(channels, "delete from disp_tree where id = ?", {id});
}

void DeleteEverything(const HeldLock<DatabaseLock>&, Database& channels, Database& news) {
  channels.Executor().Execute("delete from channels");
  channels.Executor().Execute("delete from disp_tree");
  channels.LoadSchema();
  ExecuteAndReload(news, "delete from news_cont");
}

std::vector<DirectoryTreeRow> SelectDirectoryTree(const HeldLock<DatabaseLock>&, Database& channels) {
  return CollectRows<DirectoryTreeRow>(channels, "select name, id, father_id from disp_tree", {},
                                       [](const ResultSet& rows) -> DirectoryTreeRow {
                                         return {rows.FieldText(1), rows.FieldText(2), rows.FieldText(3)};
                                       });
}

std::vector<std::string> SelectNamedDirectoryIds(const HeldLock<DatabaseLock>&, Database& channels) {
  return CollectRows<std::string>(channels,
                                  "select id from disp_tree union select father_id from disp_tree "
                                  "union select disp_tree_id from channels",
                                  {}, [](const ResultSet& rows) { return rows.FieldText(1); });
}

constexpr const char* kImportCheck = "select url from channels where url = ? or desc = ?";
constexpr const char* kImportInsert = "insert into channels (url, desc) values (?, ?)";
constexpr const char* kImportInsertInto = "insert into channels (url, desc, disp_tree_id) values (?, ?, ?)";

bool ImportChannel(Database& channels, DatabaseLock& database, std::string_view url, std::string_view desc) {
  return InsertUnlessFound(channels, database, kImportCheck, {url, desc}, kImportInsert, {url, desc});
}

void ImportChannels(Database& channels, DatabaseLock& database, std::span<const ImportedChannel> batch,
                    const std::function<std::string(size_t)>& directoryOf,
                    const std::function<void(size_t, ImportOutcome)>& onChannel) {
  CLockGuard guard(database);
  BeginTransaction(guard, channels);
  for (size_t i = 0; i < batch.size(); ++i) {
    const ImportedChannel& channel = batch[i];
    ImportOutcome outcome = ImportOutcome::kRefused;
    try {
      if (!HasRow(channels, kImportCheck, {channel.url, channel.desc})) {
        const std::string directory = directoryOf(i);
        if (directory.empty()) {
          channels.Executor().Execute(kImportInsert, {channel.url, channel.desc});
        } else {
          channels.Executor().Execute(kImportInsertInto, {channel.url, channel.desc, directory});
        }
        outcome = ImportOutcome::kInserted;
      }
    } catch (const Ovalith::SQLException&) {
      outcome = ImportOutcome::kFailed;
    }
    onChannel(i, outcome);
  }
  try {
    CommitTransaction(guard, channels);
  } catch (const Ovalith::SQLException&) {
    EndFailedTransaction(guard, channels);
    throw;
  }
  channels.LoadSchema();
}

void BeginTransaction(const HeldLock<DatabaseLock>&, Database& database) {
  database.Executor().Execute("begin immediate");
}
void CommitTransaction(const HeldLock<DatabaseLock>&, Database& database) {
  database.Executor().Execute("commit");
}
void RollbackTransaction(const HeldLock<DatabaseLock>&, Database& database) {
  database.Executor().Execute("rollback");
}

void EndFailedTransaction(const HeldLock<DatabaseLock>& held, Database& database) noexcept {
  if (!database.InTransaction()) return;  // the failure ended it already
  try {
    RollbackTransaction(held, database);
  } catch (const Ovalith::SQLException& e) {
    // The engine ends the transaction itself when the connection closes.
    Diagnose(DefaultDiagnostics(), "rollback failed: %s\n", e.what());
  }
}

void SaveChannelResult(const HeldLock<DatabaseLock>& held, Database& channels, const ChannelResultRow& row) {
  EnsureTable(held, channels, kChannelResultsTable);
  channels.Executor().Execute("delete from channel_results where url = ?", {row.url});
  channels.Executor().Execute("insert into channel_results (url, result, at) values (?, ?, ?)",
                              {row.url, row.result, row.at});
}

std::vector<ChannelResultRow> SelectChannelResults(const HeldLock<DatabaseLock>& held, Database& channels) {
  EnsureTable(held, channels, kChannelResultsTable);
  return CollectRows<ChannelResultRow>(channels, "select url, result, at from channel_results", {},
                                       [](const ResultSet& rows) -> ChannelResultRow {
                                         return {rows.FieldText(1), rows.FieldText(2), rows.FieldText(3)};
                                       });
}

}  // namespace quorlane
