// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/statements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace quorlane {
namespace {

using Ovalith::Database;
using Ovalith::ResultSet;
using Ovalith::Value;
using Values = std::vector<Value>;

// Holds the SQL of the news and channel databases: their tables and indexes, and the functions
// that read, insert, mark, star and delete rows. Reads go through SelectScope, mostly by way of
// ForEachRow and CollectRows, so a select ends as soon as its caller is done. Inserts that must
// not duplicate a row go through InsertUnlessFound, which checks and inserts in one transaction.
// Functions given a HeldLock run under a lock their caller holds; those given a DatabaseLock take
// it themselves. Long marks and clears come in two steps: select the rowids, then change them
// under the same condition again.
constexpr IndexDefinition kNewsContIndexes[] = {
    {"news_cont_url", "create index if not exists news_cont_url on news_cont(url)"},
    // Holds every column the news list reads, in its order, so the list never reads the table.
    {"news_cont_list",
     "create index if not exists news_cont_list on news_cont(pubtime, title, source, url, readflag)"},
};
// With url leading, the one index serves both IsPageRecorded, which asks for url and source, and
// IsPageRecordedAnywhere, which asks for url alone.
constexpr IndexDefinition kNewsUrlIndexes[] = {
    {"news_url_url_source", "create index if not exists news_url_url_source on news_url(url, source)"},
};
// Neither index is unique: AddChannel lets the same url or desc stand in two directories.
constexpr IndexDefinition kChannelsIndexes[] = {
    {"channels_url", "create index if not exists channels_url on channels(url)"},
    // The import's duplicate check reads desc as well as url.
    {"channels_desc", "create index if not exists channels_desc on channels(desc)"},
};
// Not unique; SaveChannelResult keeps one row per url by deleting before it inserts.
constexpr IndexDefinition kChannelResultsIndexes[] = {
    {"channel_results_url", "create index if not exists channel_results_url on channel_results(url)"},
};

// Unique, so a second star for a url is refused by the engine. EnsureTable tolerates an index that
// cannot be made, so StarNewsItem checks for the star itself as well.
constexpr IndexDefinition kNewsStarIndexes[] = {
    {"news_star_url", "create unique index if not exists news_star_url on news_star(url)"},
};

// Together with kRead this puts each row on exactly one side. A null readflag compared with 'N'
// gives null, which selects nothing, so kRead has to name null itself; such a row counts as read.
constexpr const char* kUnread = "readflag = 'N'";
constexpr const char* kRead = "(readflag is null or readflag <> 'N')";
// The items retention and the clear may delete: read ones that carry no star.
constexpr const char* kOldRead =
    " from news_cont where pubtime < ? and (readflag is null or readflag <> 'N') and "
    "url not in (select url from news_star)";
// Sources bound in one "in (...)" list of a mark, well below the engine's limit of variables.
constexpr size_t kSourcesPerStatement = 500;

// Ends the select of a Query when its caller has what it needs, read to the end or not, so
// that no statement keeps the file's read lock until the next select.
class SelectScope {
 public:
  explicit SelectScope(Database& database) : query_(database.Executor()) {}
  // Runs on an early return and when a row callback throws, too.
  ~SelectScope() { query_.EndSelect(); }
  // A copy would end the same select a second time.
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
  Ovalith::Query& query() { return query_; }

 private:
  // Borrowed from the database, which must outlive the scope.
  Ovalith::Query& query_;
};

// Hands over the rows one by one while the select is still open; onRow returns false to stop
// early.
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

// Unlike the appending form, a failure here loses the rows read so far, as the vector is local.
template <typename Row, typename Make>
std::vector<Row> CollectRows(Database& database, std::string_view sql, const Values& values, Make make) {
  std::vector<Row> result;
  CollectRows(database, sql, values, result, make);
  return result;
}

// 0 for NULL.
int IntOf(const ResultSet& rows, int column) {
  // Columns count from 1 and fields come as text; text that does not start with a number gives 0
  // as well.
  const char* field = rows.GetField(column);
  return field != nullptr ? static_cast<int>(std::atoll(field)) : 0;
}

int SelectInt(Database& database, std::string_view sql, const Values& values = {}) {
  SelectScope scope(database);
  ResultSet* rows = scope.query().Select(sql, values);
  return rows->Next() ? IntOf(*rows, 1) : 0;
}

// The select must have rowid as its first column. There is no null check, since a rowid is never
// null.
int64_t RowidOf(const ResultSet& rows) { return std::atoll(rows.GetField(1)); }

// One JSON array binds any number of rowids (with json_each), where a list of parameters stops
// at the engine's limit of variables.
std::string RowidArray(std::span<const int64_t> rowids) {
  // The rowids 3 and 17 become [3,17], and no rowids become []. A comma is due once the array
  // holds more than its opening bracket.
  std::string array = "[";
  for (const int64_t rowid : rowids) {
    if (array.size() > 1) array += ',';
    array += std::to_string(rowid);
  }
  array += ']';
  return array;
}

// Steps to the first row at most, then ends the select.
bool HasRow(Database& database, std::string_view sql, const Values& values) {
  SelectScope scope(database);
  return scope.query().Select(sql, values)->Next();
}

// The star table of a store made without it (by a test, or an older program's files opened
// elsewhere), so that every statement that reads it may run.
void EnsureStars(const HeldLock<DatabaseLock>& held, Database& news) {
  EnsureTable(held, news, kNewsStarTable);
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
  // With a transaction already open on this database, the check and insert join it, and whoever
  // began it decides whether they are kept. The engine does not nest "begin".
  const bool own = !database.InTransaction();
  // Stands before the try: if the begin fails, there is no transaction to roll back.
  if (own) BeginTransaction(guard, database);
  try {
    const bool absent = !HasRow(database, check, checkValues);
    // HasRow has ended its select by now. insertValues runs with the lock held and the write
    // transaction open, so what it does delays other writers.
    if (absent) database.Executor().Execute(insert, insertValues());
    database.LoadSchema();
    if (own) CommitTransaction(guard, database);
    // True when the row was inserted, false when the key was there already.
    return absent;
  } catch (const Ovalith::SQLException&) {
    // Does not throw, so the rethrow below still carries the first failure.
    if (own) EndFailedTransaction(guard, database);
    throw;
  }
}

bool InsertUnlessFound(Database& database, DatabaseLock& lock, std::string_view check,
                       const Values& checkValues, std::string_view insert, const Values& insertValues) {
  return InsertUnlessFound(database, lock, check, checkValues, insert, [&] { return insertValues; });
}

// The third field, filled with disp_tree_id by SelectChannels, stays empty here.
ChannelRow ChannelNameOf(const ResultSet& rows) { return {rows.FieldText(1), rows.FieldText(2), {}}; }
DirectoryRow DirectoryOf(const ResultSet& rows) { return {rows.FieldText(1), rows.FieldText(2)}; }

}  // namespace

// No column is declared unique; it is the check in StoreNewsItemRow that keeps a url from being
// stored twice. The engine does not enforce the lengths in the column types.
const TableDefinition kNewsContTable = {
    "news_cont",
    "create table news_cont(title VARCHAR(256), url VARCHAR(256), pubtime CHAR(20), source CHAR(20), "
    "content VARCHAR(64000), readflag CHAR(1))",
    kNewsContIndexes};
// Kept apart from news_cont, so the record that a page was seen outlives its item:
// ClearOfflineContent, DeleteOldReadNews and DeleteEverything leave this table alone.
const TableDefinition kNewsUrlTable = {"news_url", "create table news_url(url CHAR(256), source CHAR(256))",
                                       kNewsUrlIndexes};
// disp_tree_id is null for a channel imported without a directory; MoveChannelRows treats that
// null as an empty id.
const TableDefinition kChannelsTable = {
    "channels",
    "create table channels(url CHAR(256), desc CHAR(20), disp_tree_id CHAR(256), offline CHAR(1)) ",
    kChannelsIndexes};
// father_id holds the id of the directory above, which makes the rows a tree. The table has no
// indexes.
const TableDefinition kDispTreeTable = {
    "disp_tree", "create table disp_tree(name CHAR(256), id CHAR(8), father_id CHAR(8), desc CHAR(20))", {}};

// Tables made earlier may lack kind and failed, and EnsureChannelResultsTable adds them. A further
// column has to go both in this statement and in kResultColumns.
const TableDefinition kChannelResultsTable = {
    "channel_results",
    "create table channel_results(url TEXT, result TEXT, at CHAR(19), kind INTEGER, failed INTEGER)",
    kChannelResultsIndexes};
// Names an item by url and not by rowid, because vacuum may renumber the rowids of a table without
// an integer primary key.
const TableDefinition kNewsStarTable = {"news_star", "create table news_star(url VARCHAR(256))",
                                        kNewsStarIndexes};

// Returns true when it made the table or at least one index. A failure to make the table goes to
// the caller; a failure to make an index is only logged.
bool EnsureTable(const HeldLock<DatabaseLock>&, Database& database, const TableDefinition& table,
                 IndexPolicy indexes, DiagnosticsSink& log) {
  // A schema already loaded is taken as it is, so a table another program has made since goes
  // unseen; a caller to whom that matters reloads first, as EnsureChannelResultsTable does.
  if (database.GetSchema() == nullptr) database.LoadSchema();
  // Refers to the list the database holds, so the reload comes after the last use of it.
  const Ovalith::SchemaList& schema = *database.GetSchema();
  bool created = false;
  if (!schema.HasObject(table.name, "table")) {
    database.Executor().Execute(table.sql);
    created = true;
  }
  if (created || indexes == IndexPolicy::kWhenMissing) {
    for (const IndexDefinition& index : table.indexes) {
      // An index made since the schema was read passes this test, and "if not exists" in its
      // statement then makes the create harmless.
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

// Gives existing tables their missing indexes too. channel_results is not made here but by the
// first SaveChannelResult.
void EnsureStoreTables(const HeldLock<DatabaseLock>& held, Database& news, Database& channels,
                       DiagnosticsSink& log) {
  EnsureTable(held, news, kNewsContTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, news, kNewsUrlTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, news, kNewsStarTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, channels, kChannelsTable, IndexPolicy::kWhenMissing, log);
  EnsureTable(held, channels, kDispTreeTable, IndexPolicy::kWhenMissing, log);
  // Reloaded even when nothing was created, so that both schemas are current afterwards.
  news.LoadSchema();
  channels.LoadSchema();
}

void SelectChannelNames(const HeldLock<DatabaseLock>&, Database& channels, std::vector<ChannelRow>& rows) {
  CollectRows(channels, "select url, desc from channels", {}, rows, ChannelNameOf);
}

// Goes one level down only; deeper directories need a call for each id found.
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

// A table that exists already gets no missing indexes here, unlike in EnsureStoreTables; only a
// table made by this call gets its own.
void EnsureNewsTables(const HeldLock<DatabaseLock>& held, Database& news, DiagnosticsSink& log) {
  EnsureTable(held, news, kNewsUrlTable, IndexPolicy::kWithNewTable, log);
  EnsureTable(held, news, kNewsContTable, IndexPolicy::kWithNewTable, log);
}

// Builds the statement and its values side by side. The values bind by position, so their order
// must stay that of the question marks: cutoff, title pattern, channel. A new condition needs its
// value added at the matching place.
void SelectNewsList(const HeldLock<DatabaseLock>& held, Database& news, const NewsListFilter& filter,
                    const std::function<bool(const NewsListRow&)>& onRow) {
  if (filter.starredOnly) EnsureStars(held, news);
  Values values{filter.cutoff};
  std::string pattern;
  if (filter.search) {
    pattern.reserve(filter.search->size() + 2);
    // A search for "abc" becomes %abc%, which finds it anywhere in the title.
    pattern.append(1, '%').append(*filter.search).append(1, '%');
    values.emplace_back(pattern);
  }
  if (filter.channel) values.emplace_back(*filter.channel);
  std::string sql = "select title, source, url, pubtime, readflag from news_cont where ";
  if (filter.starredOnly) {
    sql += "url in (select url from news_star)";
    // The starred form has no question mark for the cutoff. With a search for "abc" and channel
    // "x", the values shrink from cutoff, %abc%, x to %abc%, x; if the cutoff stayed, each value
    // would bind one place too late.
    values.erase(values.begin());  // no cutoff
  } else {
    // Compares as text, so cutoff must be written in the same form as pubtime. A null pubtime does
    // not match.
    sql += "pubtime > ?";
  }
  if (filter.search) sql += " and title like ?";
  if (filter.channel) sql += " and source = ?";
  // news_cont_list starts with pubtime, so the engine can walk it backwards instead of sorting.
  sql += " order by pubtime desc";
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

// Records the pair of url and source, so one page reached from two sources gets two rows. Returns
// true when the pair is new.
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

// make is called only when no item has this url, so the cost of building an item is spared for one
// already stored. It runs under the lock, inside the transaction.
bool StoreNewsItemRow(Database& news, DatabaseLock& database, std::string_view url,
                      const std::function<NewNewsItem()>& make) {
  return InsertUnlessFound(
      news, database, "select url from news_cont where url = ?", {url},
      "insert into news_cont (title, url, pubtime, source, content, readflag) values (?, ?, ?, ?, ?, ?)",
      [&] {
        const NewNewsItem item = make();
        // Stores the url that was checked, not the item's own, so the check and the row cannot
        // disagree. "N" makes the item unread.
        return Values{item.title, url, item.pubtime, item.source, item.content, "N"};
      });
}

// Deletes every item without a star, read or unread and of any age, where DeleteOldReadNews takes
// only old read ones.
void ClearOfflineContent(const HeldLock<DatabaseLock>& held, Database& news) {
  EnsureStars(held, news);
  // A null url in news_star would make "not in" true for no row, and nothing would be deleted; no
  // null may get into that table.
  ExecuteAndReload(news, "delete from news_cont where url not in (select url from news_star)");
}

// Deletes the rows of this url in all directories.
void DeleteChannel(const HeldLock<DatabaseLock>&, Database& channels, std::string_view url) {
  ExecuteAndReload(channels, "delete from channels where url = ?", {url});
}

// Empty when no item has the url.
std::optional<NewsItemRow> SelectNewsItem(const HeldLock<DatabaseLock>&, Database& news,
                                          std::string_view url) {
  std::optional<NewsItemRow> item;
  ForEachRow(news, "select title, url, pubtime, readflag, content, source from news_cont where url = ?",
             {url}, [&](const ResultSet& rows) {
               item = NewsItemRow{rows.FieldText(1), rows.FieldText(2), rows.FieldText(3),
                                  rows.FieldText(4), rows.FieldText(5), rows.FieldText(6)};
               // One row is enough; stops the select after the first.
               return false;
             });
  return item;
}

void MarkNewsItemRead(const HeldLock<DatabaseLock>&, Database& news, std::string_view url) {
  news.Executor().Execute("update news_cont set readflag = ? where url = ?", {"Y", url});
}

// Returns the newest first. The cast to blob makes substr count bytes, where on text it would
// count characters, so textBytes limits the bytes of content taken. The title comes whole before
// them. If title or content is null, the joined text is null too.
std::vector<std::string> SelectLastStoredTexts(const HeldLock<DatabaseLock>&, Database& news,
                                               std::string_view source, int count, int textBytes) {
  // Walks the table from its end, where the items just stored are, and stops at the count.
  return CollectRows<std::string>(
      news,
      "select title || ' ' || substr(cast(content as blob), 1, ?) from news_cont where source = ? "
      "order by rowid desc limit ?",
      {std::to_string(textBytes), source, std::to_string(count)},
      [](const ResultSet& rows) { return rows.FieldText(1); });
}

// Each comparison gives 1, 0 or null, and sum leaves nulls out: flags N, Y and null give a count
// of 3 with 1 unread. If all flags are null the sum is null, which IntOf turns into 0. A source
// with no item after the cutoff has no row at all.
std::vector<ChannelCountRow> SelectChannelCounts(const HeldLock<DatabaseLock>&, Database& news,
                                                 std::string_view cutoff) {
  return CollectRows<ChannelCountRow>(
      news, "select source, count(*), sum(readflag = 'N') from news_cont where pubtime > ? group by source",
      {cutoff}, [](const ResultSet& rows) -> ChannelCountRow {
        return {rows.FieldText(1), IntOf(rows, 2), IntOf(rows, 3)};
      });
}

// Finds the rows whose flag would really change, as sorted rowids without repeats. The caller may
// pass them to MarkNewsRows whole or in slices, but must not vacuum in between, as that may
// renumber them. values holds urls or sources as scope says, and is ignored for kAll.
std::vector<int64_t> SelectMarkRows(const HeldLock<DatabaseLock>&, Database& news, NewsScope scope,
                                    std::span<const std::string> values, bool read) {
  // To mark as read, look for the unread rows, and the other way round.
  const std::string differs = read ? kUnread : kRead;
  std::vector<int64_t> rowids;
  // Appends to rowids, so the calls for several urls or groups of sources add up.
  const auto collect = [&](const std::string& where, const Values& bound) {
    CollectRows(news, "select rowid from news_cont where " + where, bound, rowids, RowidOf);
  };
  switch (scope) {
    case NewsScope::kAll:
      collect(differs, {});
      break;
    case NewsScope::kUrls: {
      const std::string where = "url = ? and " + differs;
      for (const std::string& url : values) collect(where, {url});
      break;
    }
    case NewsScope::kSources:
      // 1200 sources make three statements, of 500, 500 and 200. No sources make none.
      for (size_t first = 0; first < values.size(); first += kSourcesPerStatement) {
        const size_t count = std::min(kSourcesPerStatement, values.size() - first);
        std::string where = "source in (?";
        // The first question mark is in the text already: three sources give "source in (?, ?, ?".
        for (size_t i = 1; i < count; ++i) where += ", ?";
        where += ") and ";
        where += differs;
        collect(where, Values(values.begin() + first, values.begin() + first + count));
      }
      break;
  }
  // The index hands them over in its own order; the marks walk the table in rowid order.
  std::sort(rowids.begin(), rowids.end());
  // A url given twice, or a source that falls in two groups, brings the same rowid twice. unique
  // drops only neighbours, so the sort must come first.
  rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
  return rowids;
}

// Tests the flag again beside the rowids, so a row that already has the wanted state since it was
// selected is neither reported nor counted.
int MarkNewsRows(const HeldLock<DatabaseLock>&, Database& news, std::span<const int64_t> rowids, bool read,
                 const std::function<void(const MarkedItem&)>& onChanged) {
  if (rowids.empty()) return 0;
  const std::string array = RowidArray(rowids);
  const std::string where =
      std::string("rowid in (select value from json_each(?)) and ") + (read ? kUnread : kRead);
  const Values bound = {array};
  if (onChanged) {
    // Has to run before the update, after which the condition no longer finds these rows.
    // onChanged is therefore told of each item before its flag changes.
    ForEachRow(news, "select url, source, pubtime from news_cont where " + where, bound,
               [&](const ResultSet& rows) {
                 onChanged({rows.FieldView(1), rows.FieldView(2), rows.FieldView(3)});
                 return true;
               });
  }
  news.Executor().Execute(
      (read ? "update news_cont set readflag = 'Y' where " : "update news_cont set readflag = 'N' where ") +
          where,
      bound);
  return static_cast<int>(news.Changes());
}

// Runs work with a page cache of at least kib KiB and puts the earlier setting back afterwards.
void WithPageCache(const HeldLock<DatabaseLock>&, Database& database, int kib,
                   const std::function<void()>& work) {
  // A negative size counts KiB, a positive one pages.
  const int before = SelectInt(database, "pragma cache_size");
  const int pageBytes = SelectInt(database, "pragma page_size");
  // A setting of -2000 means 2000 KiB; 500 pages of 4096 bytes come to the same. The product is
  // taken in 64 bits because many large pages would overflow an int.
  const int64_t beforeKib = before < 0 ? -int64_t{before} : int64_t{before} * pageBytes / 1024;
  // A cache that is large enough already is left alone, so this never makes it smaller.
  if (beforeKib >= kib) {
    work();
    return;
  }
  // A power of two: statements stay prepared by their text, so few sizes keep few of them.
  const uint64_t size = std::bit_ceil(static_cast<uint64_t>(kib));
  // The minus sign makes the number KiB: a kib of 3000 is rounded up to 4096 and set as -4096.
  database.Executor().Execute("pragma cache_size = -" + std::to_string(size));
  // Puts back the number as it was read, sign included, so a setting in pages stays one in pages.
  const auto restore = [&] { database.Executor().Execute("pragma cache_size = " + std::to_string(before)); };
  try {
    work();
  } catch (...) {
    // Restores whatever work threw, since the setting would otherwise stay with the connection.
    restore();
    throw;
  }
  restore();
}

// Does both steps under the one lock the caller holds. Returns how many rows changed.
int MarkNews(const HeldLock<DatabaseLock>& held, Database& news, NewsScope scope,
             std::span<const std::string> values, bool read,
             const std::function<void(std::string_view url)>& onChanged) {
  const std::vector<int64_t> rowids = SelectMarkRows(held, news, scope, values, read);
  // Without a callback an empty function must go down: a lambda round it would look set, and
  // MarkNewsRows would run its extra select and then call an empty function.
  return MarkNewsRows(held, news, rowids, read,
                      onChanged ? [&](const MarkedItem& item) { onChanged(item.url); }
                                : std::function<void(const MarkedItem&)>());
}

// Returns true only when a star was added or removed.
bool StarNewsItem(const HeldLock<DatabaseLock>& held, Database& news, std::string_view url, bool star) {
  EnsureStars(held, news);
  if (star) {
    // Only a stored item can take a star. Returns at once when nothing is to be inserted, because
    // Changes would then speak of some earlier statement.
    if (!IsNewsItemStored(held, news, url) || IsNewsItemStarred(held, news, url)) return false;
    news.Executor().Execute("insert into news_star (url) values (?)", {url});
  } else {
    // Does not ask whether the item is still stored, so a star left without its item can be
    // removed too.
    news.Executor().Execute("delete from news_star where url = ?", {url});
  }
  return news.Changes() > 0;
}

bool IsNewsItemStarred(const HeldLock<DatabaseLock>& held, Database& news, std::string_view url) {
  // May create the table, so even this question can write to the database.
  EnsureStars(held, news);
  return HasRow(news, "select url from news_star where url = ?", {url});
}

// Uses the same condition as SelectOldReadNews and DeleteOldReadNews, so the three agree on which
// items qualify. An item dated exactly at the cutoff is kept.
int CountOldReadNews(const HeldLock<DatabaseLock>& held, Database& news, std::string_view cutoff) {
  EnsureStars(held, news);
  return SelectInt(news, std::string("select count(*)") + kOldRead, {cutoff});
}

// The rowids are meant for DeleteOldReadNews, whole or in slices, with no vacuum in between.
std::vector<int64_t> SelectOldReadNews(const HeldLock<DatabaseLock>& held, Database& news,
                                       std::string_view cutoff) {
  EnsureStars(held, news);
  std::vector<int64_t> rowids;
  CollectRows(news, std::string("select rowid") + kOldRead, {cutoff}, rowids, RowidOf);
  std::sort(rowids.begin(), rowids.end());
  return rowids;
}

// Applies the full condition again beside the rowids, so an item that was starred or marked unread
// after the selection is spared. Returns the number deleted.
int DeleteOldReadNews(const HeldLock<DatabaseLock>& held, Database& news, std::span<const int64_t> rowids,
                      std::string_view cutoff) {
  if (rowids.empty()) return 0;
  EnsureStars(held, news);
  // The question mark for the cutoff stands inside kOldRead, so the cutoff binds first and the
  // array second.
  news.Executor().Execute(std::string("delete") + kOldRead + " and rowid in (select value from json_each(?))",
                          {cutoff, RowidArray(rowids)});
  return static_cast<int>(news.Changes());
}

// Rebuilds the file when more than freeShare of its pages are free, and returns true when it did.
// Rowids selected earlier must not be used after that.
bool VacuumWhenWorthIt(const HeldLock<DatabaseLock>&, Database& database, double freeShare) {
  // The engine refuses to vacuum inside a transaction.
  if (database.InTransaction()) return false;
  const int pages = SelectInt(database, "pragma page_count");
  const int free = SelectInt(database, "pragma freelist_count");
  // With a freeShare of 0.25 and 1000 pages, 250 free pages are not enough and 251 are. An empty
  // database is left alone.
  if (pages <= 0 || free <= freeShare * pages) return false;
  database.Executor().Execute("vacuum");
  database.LoadSchema();
  return true;
}

std::vector<DirectoryRow> SelectAllDirectories(const HeldLock<DatabaseLock>&, Database& channels) {
  return CollectRows<DirectoryRow>(channels, "select name, id from disp_tree", {}, DirectoryOf);
}

// Refuses a name already used under the same father; the same name may stand under two different
// ones. desc is stored as null.
bool AddDirectory(Database& channels, DatabaseLock& database, std::string_view name, std::string_view id,
                  std::string_view fatherId) {
  return InsertUnlessFound(channels, database, "select name from disp_tree where father_id = ? and name = ?",
                           {fatherId, name},
                           "insert into disp_tree (name, id, father_id, desc) values (?, ?, ?, ?)",
                           {name, id, fatherId, std::nullopt});
}

// Refuses a url or a desc already present in this directory only, where the import refuses it
// anywhere in the table.
bool AddChannel(Database& channels, DatabaseLock& database, std::string_view url, std::string_view desc,
                std::string_view directoryId) {
  return InsertUnlessFound(
      channels, database, "select url from channels where (url = ? or desc = ?) and disp_tree_id = ?",
      {url, desc, directoryId}, "insert into channels (url, desc, disp_tree_id) values (?, ?, ?)",
      {url, desc, directoryId});
}

// An empty fromId also moves the channels whose directory is null, as the import without a
// directory leaves them. A plain comparison with null would not match them.
void MoveChannelRows(const HeldLock<DatabaseLock>&, Database& channels, std::string_view url,
                     std::string_view fromId, std::string_view toId) {
  channels.Executor().Execute(
      "update channels set disp_tree_id = ? where url = ? and ifnull(disp_tree_id, '') = ?",
      {toId, url, fromId});
}

// Deletes the directory's own row only. Directories and channels below it keep its id, so the
// caller has to move or delete them.
void DeleteDirectory(const HeldLock<DatabaseLock>&, Database& channels, std::string_view id) {
  ExecuteAndReload(channels, "delete from disp_tree where id = ?", {id});
}

// Begins no transaction, so each delete stands by itself unless the caller has begun one on that
// database. news_url and channel_results keep their rows.
void DeleteEverything(const HeldLock<DatabaseLock>& held, Database& channels, Database& news) {
  EnsureStars(held, news);
  channels.Executor().Execute("delete from channels");
  channels.Executor().Execute("delete from disp_tree");
  channels.LoadSchema();
  news.Executor().Execute("delete from news_star");
  ExecuteAndReload(news, "delete from news_cont");
}

// The rows come in no promised order: a child may come before its father.
std::vector<DirectoryTreeRow> SelectDirectoryTree(const HeldLock<DatabaseLock>&, Database& channels) {
  return CollectRows<DirectoryTreeRow>(channels, "select name, id, father_id from disp_tree", {},
                                       [](const ResultSet& rows) -> DirectoryTreeRow {
                                         return {rows.FieldText(1), rows.FieldText(2), rows.FieldText(3)};
                                       });
}

// Includes ids that only a child or a channel refers to, with no directory row of their own. union
// drops the repeats.
std::vector<std::string> SelectNamedDirectoryIds(const HeldLock<DatabaseLock>&, Database& channels) {
  return CollectRows<std::string>(channels,
                                  "select id from disp_tree union select father_id from disp_tree "
                                  "union select disp_tree_id from channels",
                                  {}, [](const ResultSet& rows) { return rows.FieldText(1); });
}

// Looks through all directories, so a channel filed under one is not imported again into another.
constexpr const char* kImportCheck = "select url from channels where url = ? or desc = ?";
// Leaves disp_tree_id null.
constexpr const char* kImportInsert = "insert into channels (url, desc) values (?, ?)";
constexpr const char* kImportInsertInto = "insert into channels (url, desc, disp_tree_id) values (?, ?, ?)";

bool ImportChannel(Database& channels, DatabaseLock& database, std::string_view url, std::string_view desc) {
  return InsertUnlessFound(channels, database, kImportCheck, {url, desc}, kImportInsert, {url, desc});
}

// Imports the batch in one transaction of its own, so the caller must not have one open on this
// database. A channel whose check or insert fails is reported and the rest go on. Outcomes are
// reported before the commit: if this throws at the end, the channels reported as inserted were
// not kept.
void ImportChannels(Database& channels, DatabaseLock& database, std::span<const ImportedChannel> batch,
                    const std::function<std::string(size_t)>& directoryOf,
                    const std::function<void(size_t, ImportOutcome)>& onChannel) {
  CLockGuard guard(database);
  BeginTransaction(guard, channels);
  for (size_t i = 0; i < batch.size(); ++i) {
    const ImportedChannel& channel = batch[i];
    // Stays so when the check finds the url or desc.
    ImportOutcome outcome = ImportOutcome::kRefused;
    try {
      // Sees the rows inserted earlier in this transaction as well, so a repeat within the batch
      // is refused too.
      if (!HasRow(channels, kImportCheck, {channel.url, channel.desc})) {
        // Asked only for a channel about to be inserted. SQL it runs on the same database belongs
        // to this transaction.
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

// "immediate" takes the write lock at the start. A plain begin would take it only at the first
// write, and another program could write between a check and its insert.
void BeginTransaction(const HeldLock<DatabaseLock>&, Database& database) {
  database.Executor().Execute("begin immediate");
}
void CommitTransaction(const HeldLock<DatabaseLock>&, Database& database) {
  database.Executor().Execute("commit");
}
void RollbackTransaction(const HeldLock<DatabaseLock>&, Database& database) {
  database.Executor().Execute("rollback");
}

// Called from catch blocks that rethrow, so it logs a failed rollback instead of throwing over the
// first error.
void EndFailedTransaction(const HeldLock<DatabaseLock>& held, Database& database) noexcept {
  if (!database.InTransaction()) return;  // the failure ended it already
  try {
    RollbackTransaction(held, database);
  } catch (const Ovalith::SQLException& e) {
    // The engine ends the transaction itself when the connection closes.
    Diagnose(DefaultDiagnostics(), "rollback failed: %s\n", e.what());
  }
}

namespace {

// The order matters: SelectChannelResults reads these as its columns 4 and 5.
constexpr const char* kResultColumns[] = {"kind", "failed"};

// Which of the columns that later versions keep the table has.
std::vector<bool> ResultColumnsPresent(Database& channels) {
  // table_info gives one row per column, with the column's name in its second field.
  const std::vector<std::string> columns =
      CollectRows<std::string>(channels, "pragma table_info(channel_results)", {},
                               [](const ResultSet& rows) { return rows.FieldText(2); });
  std::vector<bool> present;
  for (const char* column : kResultColumns) {
    present.push_back(std::find(columns.begin(), columns.end(), column) != columns.end());
  }
  return present;
}

// The table with those columns.
void EnsureChannelResultsTable(const HeldLock<DatabaseLock>& held, Database& channels) {
  channels.LoadSchema();  // another program may have made it since the schema was read
  EnsureTable(held, channels, kChannelResultsTable);
  const std::vector<bool> present = ResultColumnsPresent(channels);
  bool added = false;
  for (size_t i = 0; i < present.size(); ++i) {
    if (present[i]) continue;
    // Rows already in the table get null here, which SelectChannelResults reads as kind -1 and not
    // failed.
    channels.Executor().Execute(std::string("alter table channel_results add column ") + kResultColumns[i] +
                                " INTEGER");
    added = true;
  }
  if (added) channels.LoadSchema();
}

}  // namespace

// Replaces the earlier result of this url, if there was one.
void SaveChannelResult(const HeldLock<DatabaseLock>& held, Database& channels, const ChannelResultRow& row) {
  EnsureChannelResultsTable(held, channels);
  channels.Executor().Execute("delete from channel_results where url = ?", {row.url});
  // kind and failed are passed as decimal text; the INTEGER type of their columns makes the engine
  // store them as integers.
  channels.Executor().Execute(
      "insert into channel_results (url, result, at, kind, failed) values (?, ?, ?, ?, ?)",
      {row.url, row.result, row.at, std::to_string(row.kind), row.failed ? "1" : "0"});
}

std::vector<ChannelResultRow> SelectChannelResults(const HeldLock<DatabaseLock>&, Database& channels) {
  // Read without writing: every tree reload of every program on the folder reads them.
  channels.LoadSchema();
  // Without the table there are no results yet, and it is not created just to be read.
  if (!channels.GetSchema()->HasObject(kChannelResultsTable.name, "table")) return {};
  const std::vector<bool> present = ResultColumnsPresent(channels);
  std::string sql = "select url, result, at";
  // Selects null in place of a missing column, so the positions stay fixed: a table with neither
  // column gives "select url, result, at, null, null".
  for (size_t i = 0; i < present.size(); ++i)
    sql += present[i] ? std::string(", ") + kResultColumns[i] : ", null";
  return CollectRows<ChannelResultRow>(channels, sql + " from channel_results", {},
                                       [](const ResultSet& rows) -> ChannelResultRow {
                                         // A result kept before its kind was names none.
                                         const bool known = rows.GetField(4) != nullptr;
                                         // A null failed reads as 0, that is, not failed.
                                         return {rows.FieldText(1), rows.FieldText(2), rows.FieldText(3),
                                                 known ? IntOf(rows, 4) : -1, IntOf(rows, 5) != 0};
                                       });
}

}  // namespace quorlane
