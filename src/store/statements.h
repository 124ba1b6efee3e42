// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "store/database.h"

// Every SQL statement the program issues, grouped by the work that issues it. Values are
// always bound. A function that runs under the caller's hold of the database lock takes the
// held guard as its first argument; those that insert a keyed row take the lock itself (the
// check and the insert must happen under one hold). Every function throws
// Ovalith::SQLException. Text fields read as SQL NULL come back empty.
namespace quorlane {

// A table and the indexes that go with it, created when missing.
struct IndexDefinition {
  const char* name;
  const char* sql;
};
struct TableDefinition {
  const char* name;
  const char* sql;
  std::span<const IndexDefinition> indexes;
};

extern const TableDefinition kNewsContTable;
extern const TableDefinition kNewsUrlTable;
extern const TableDefinition kChannelsTable;
extern const TableDefinition kDispTreeTable;
// Our own table in the channel database: the last refresh result of each channel.
extern const TableDefinition kChannelResultsTable;
// Our own table in the news database: the addresses of the starred items. A reader of the older
// files, which knows only the tables above, ignores it.
extern const TableDefinition kNewsStarTable;

enum class IndexPolicy {
  kWhenMissing,   // every missing index of the table
  kWithNewTable,  // the indexes of a table only when the table itself was created
};

// Creates the table when the schema has no table of that name, and its missing indexes as the
// policy says, then reloads the schema. An index that cannot be created is logged and left
// out. Returns true when anything was created.
bool EnsureTable(const HeldLock<DatabaseLock>&, Ovalith::Database& database, const TableDefinition& table,
                 IndexPolicy indexes = IndexPolicy::kWhenMissing,
                 DiagnosticsSink& log = DefaultDiagnostics());

struct ChannelRow {
  std::string url;
  std::string desc;
  std::string directoryId;  // disp_tree_id; empty for NULL (the top level)
};

struct DirectoryRow {
  std::string name;
  std::string id;
};

// Views of the engine's row, valid during the call that is handed it.
struct NewsListRow {
  std::string_view title;
  std::string_view source;
  std::string_view url;
  std::string_view pubtime;
  std::string_view readflag;
};

struct NewsItemRow {
  std::string title;
  std::string url;
  std::string pubtime;
  std::string readflag;
  std::string content;
  std::string source;
};

struct NewNewsItem {
  std::string_view title;
  std::string_view url;
  std::string_view pubtime;
  std::string_view source;
  std::string_view content;
};

// --- Start-up: the four tables of the older files and the star table, then a schema reload of
// both databases.
void EnsureStoreTables(const HeldLock<DatabaseLock>&, Ovalith::Database& news, Ovalith::Database& channels,
                       DiagnosticsSink& log = DefaultDiagnostics());

// The channel selects append to rows as they read, so that the rows read before a failure stay.
// --- Refresh scheduler and OPML export: "select url, desc from channels" (url and desc).
void SelectChannelNames(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                        std::vector<ChannelRow>& rows);

// --- Channel tree reload and channel dialog.
// Name and id of the directories whose father_id is fatherId.
[[nodiscard]] std::vector<DirectoryRow> SelectChildDirectories(const HeldLock<DatabaseLock>&,
                                                               Ovalith::Database& channels,
                                                               std::string_view fatherId);
// "select url, desc, disp_tree_id from channels".
void SelectChannels(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                    std::vector<ChannelRow>& rows);

// --- News list loader.
// The news tables (with their indexes when a table is new), each followed by a schema reload
// when it had to be created.
void EnsureNewsTables(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                      DiagnosticsSink& log = DefaultDiagnostics());

struct NewsListFilter {
  std::string_view cutoff;                  // rows with pubtime greater than this
  std::optional<std::string_view> search;   // title like '%' search '%'; wildcards stay wildcards
  std::optional<std::string_view> channel;  // source equal to this channel url
  bool starredOnly = false;                 // only starred items, whatever their pubtime (no cutoff)
};
// Streams the matching rows, newest first, to onRow until it returns false, all under the
// caller's one hold of the lock.
void SelectNewsList(const HeldLock<DatabaseLock>&, Ovalith::Database& news, const NewsListFilter& filter,
                    const std::function<bool(const NewsListRow&)>& onRow);

// --- Harvested-page register.
[[nodiscard]] bool IsPageRecorded(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                  std::string_view url, std::string_view source);
// Whether the page was recorded for any channel.
[[nodiscard]] bool IsPageRecordedAnywhere(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                          std::string_view url);
// Looks up and, when absent, inserts the pair under one hold of the lock; then a schema reload.
// Returns true when the pair was inserted.
bool RecordPage(Ovalith::Database& news, DatabaseLock& database, std::string_view url,
                std::string_view source);

// --- News item store.
[[nodiscard]] bool IsNewsItemStored(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                    std::string_view url);
// Inserts the item with readflag "N" unless an item with its url is stored (under one hold of
// the lock), then reloads the schema. Returns true when the item was inserted.
[[nodiscard]] bool StoreNewsItemRow(Ovalith::Database& news, DatabaseLock& database, const NewNewsItem& item);
// The same for the item at url, which make gives only when no item with that url is stored, so
// that an item stored before costs no more than the look (its url stays the one looked for).
[[nodiscard]] bool StoreNewsItemRow(Ovalith::Database& news, DatabaseLock& database, std::string_view url,
                                    const std::function<NewNewsItem()>& make);

// --- Menu commands.
// Deletes every stored item but the starred ones, then a schema reload.
void ClearOfflineContent(const HeldLock<DatabaseLock>&, Ovalith::Database& news);
// The channel rows with this url, then a schema reload.
void DeleteChannel(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, std::string_view url);

// --- News display.
[[nodiscard]] std::optional<NewsItemRow> SelectNewsItem(const HeldLock<DatabaseLock>&,
                                                        Ovalith::Database& news, std::string_view url);
void MarkNewsItemRead(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::string_view url);

// --- Refresh results: the title and the first textBytes bytes of the content of the last count
// items stored for source, the last stored first.
[[nodiscard]] std::vector<std::string> SelectLastStoredTexts(const HeldLock<DatabaseLock>&,
                                                             Ovalith::Database& news, std::string_view source,
                                                             int count, int textBytes);

// --- Channel counts: per source, the items published after cutoff and the unread ones among
// them, in one grouped select. Sources without such items are left out.
struct ChannelCountRow {
  std::string source;
  int total = 0;
  int unread = 0;
};
[[nodiscard]] std::vector<ChannelCountRow> SelectChannelCounts(const HeldLock<DatabaseLock>&,
                                                               Ovalith::Database& news,
                                                               std::string_view cutoff);

// --- Read marks. An item is unread when its readflag is "N"; marking read writes "Y". A mark
// changes only the items whose flag differs, hands each to onChanged (when given) before it
// changes it, and returns how many it changed. The caller holds a transaction around several
// calls that must go together.
enum class NewsScope { kUrls, kSources, kAll };
// The rowids, ascending, of the items of the scope (values: their urls or sources) whose flag
// differs, read from the list index where it holds what is asked, without the items' pages.
[[nodiscard]] std::vector<int64_t> SelectMarkRows(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                                  NewsScope scope, std::span<const std::string> values,
                                                  bool read);
struct MarkedItem {
  std::string_view url;
  std::string_view source;
  std::string_view pubtime;
};
// Marks the items of those rowids whose flag still differs, in two statements whatever their
// number; a rowid no item has is passed over.
int MarkNewsRows(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::span<const int64_t> rowids,
                 bool read, const std::function<void(const MarkedItem&)>& onChanged = {});
// Runs work with the connection's page cache at least kib KiB, then sets it back: a step of many
// marks or deletes keeps the pages it changes until its commit, where a small cache would write
// them out and read them again on the way.
void WithPageCache(const HeldLock<DatabaseLock>&, Ovalith::Database& database, int kib,
                   const std::function<void()>& work);
// Both in one call.
int MarkNews(const HeldLock<DatabaseLock>&, Ovalith::Database& news, NewsScope scope,
             std::span<const std::string> values, bool read,
             const std::function<void(std::string_view url)>& onChanged = {});

// --- Stars.
// Stars or unstars a stored item; false when it was already so or no item has the url.
[[nodiscard]] bool StarNewsItem(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::string_view url,
                                bool star);
[[nodiscard]] bool IsNewsItemStarred(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                     std::string_view url);

// --- Retention: the read, unstarred items published before cutoff. The register of fetched
// pages (news_url) keeps its rows, so that a deleted article is not fetched again.
[[nodiscard]] int CountOldReadNews(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                   std::string_view cutoff);
// Their rowids, ascending, read from the list index and the stars' index.
[[nodiscard]] std::vector<int64_t> SelectOldReadNews(const HeldLock<DatabaseLock>&, Ovalith::Database& news,
                                                     std::string_view cutoff);
// Deletes the items of those rowids that are still such items, in one statement; returns how many.
int DeleteOldReadNews(const HeldLock<DatabaseLock>&, Ovalith::Database& news, std::span<const int64_t> rowids,
                      std::string_view cutoff);
// Rebuilds the file when its free pages are more than freeShare of all its pages; true when it
// did. Never inside a transaction.
bool VacuumWhenWorthIt(const HeldLock<DatabaseLock>&, Ovalith::Database& database, double freeShare = 0.25);

// --- Channel and directory dialog (the tree uses SelectChildDirectories and SelectChannels).
// "select name, id from disp_tree".
[[nodiscard]] std::vector<DirectoryRow> SelectAllDirectories(const HeldLock<DatabaseLock>&,
                                                             Ovalith::Database& channels);
// Inserts the directory unless its parent already holds one of that name; then a schema
// reload. Returns true when inserted.
[[nodiscard]] bool AddDirectory(Ovalith::Database& channels, DatabaseLock& database, std::string_view name,
                                std::string_view id, std::string_view fatherId);
// Inserts the channel unless the directory already holds one with that url or that desc; then
// a schema reload. Returns true when inserted.
[[nodiscard]] bool AddChannel(Ovalith::Database& channels, DatabaseLock& database, std::string_view url,
                              std::string_view desc, std::string_view directoryId);
// Files the channel rows of url that stand in directory fromId (empty: NULL or empty, the top
// level) under toId.
void MoveChannelRows(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, std::string_view url,
                     std::string_view fromId, std::string_view toId);
// The directory's own row only, then a schema reload.
void DeleteDirectory(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, std::string_view id);
// Every channel and directory, then every news item, each database reloaded.
void DeleteEverything(const HeldLock<DatabaseLock>&, Ovalith::Database& channels, Ovalith::Database& news);

struct DirectoryTreeRow {
  std::string name;
  std::string id;
  std::string fatherId;
};
// "select name, id, father_id from disp_tree".
[[nodiscard]] std::vector<DirectoryTreeRow> SelectDirectoryTree(const HeldLock<DatabaseLock>&,
                                                                Ovalith::Database& channels);

// Every directory id the channel database still names: the ids of the directory rows, their
// parents, and the directories of the channels (empty and NULL ids left out).
[[nodiscard]] std::vector<std::string> SelectNamedDirectoryIds(const HeldLock<DatabaseLock>&,
                                                               Ovalith::Database& channels);

// --- OPML import: inserts (url, desc) unless any channel anywhere has that url or that desc;
// then a schema reload. Returns true when inserted. Export uses SelectChannelNames.
[[nodiscard]] bool ImportChannel(Ovalith::Database& channels, DatabaseLock& database, std::string_view url,
                                 std::string_view desc);

struct ImportedChannel {
  std::string_view url;
  std::string_view desc;
};
enum class ImportOutcome { kInserted, kRefused, kFailed };
// The same check and insert for every channel, all in one transaction under one hold of the
// lock, and one schema reload at the end; onChannel hears each outcome in order. directoryOf
// gives the directory id of a channel about to be inserted (empty: NULL, the top level), inside
// the transaction, so that the directories it makes go with the channels. A failed statement
// skips its channel; a failed commit rolls everything back and throws.
void ImportChannels(Ovalith::Database& channels, DatabaseLock& database,
                    std::span<const ImportedChannel> batch,
                    const std::function<std::string(size_t)>& directoryOf,
                    const std::function<void(size_t, ImportOutcome)>& onChannel);

// --- Transactions of our own: the channels of one import, the items of one feed go in together.
// A transaction takes the file's write lock at its begin, so another program's check before an
// insert waits for it instead of missing its rows.
void BeginTransaction(const HeldLock<DatabaseLock>&, Ovalith::Database& database);
void CommitTransaction(const HeldLock<DatabaseLock>&, Ovalith::Database& database);
void RollbackTransaction(const HeldLock<DatabaseLock>&, Ovalith::Database& database);
// Rolls back what a failure left open, if anything; throws nothing.
void EndFailedTransaction(const HeldLock<DatabaseLock>&, Ovalith::Database& database) noexcept;

// --- Refresh results (kChannelResultsTable, created by the first save; the kind and failed
// columns are added to a table written before they were kept; reading writes nothing).
struct ChannelResultRow {
  std::string url;
  std::string result;
  std::string at;  // timestamp text
  int kind = -1;   // what the channel document was read as; -1 when none was read (or not kept)
  bool failed = false;
};
// Replaces the channel's result.
void SaveChannelResult(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                       const ChannelResultRow& row);
[[nodiscard]] std::vector<ChannelResultRow> SelectChannelResults(const HeldLock<DatabaseLock>&,
                                                                 Ovalith::Database& channels);

}  // namespace quorlane
