// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "search/fts5_rank.h"
#include "search/fts5_tokenizer.h"
#include "search/match_expression.h"
#include "search/snippet.h"
#include "store/engine.h"

namespace quorlane {
namespace {

// The text comes first: FTS5 writes a column number into every position list but column 0's,
// and most positions are the text's. Merging segments 16 at a time rather than 4 writes each
// entry fewer times.
constexpr const char* kTextsTable =
    "create virtual table texts using fts5(text, title, tokenize='quorlane_cjk lengths');"
    "insert into texts(texts, rank) values('automerge', 16);"
    "insert into texts(texts, rank) values('crisismerge', 64);";
constexpr const char* kItemsTable =
    "create table items(id integer primary key, url text not null unique, channel text not null,"
    " time text not null);"
    "create index items_channel on items(channel);";

// Every match and its rank, in no order: sorting them here costs less than FTS5's sorter. Title
// matches weigh twice what text matches do.
constexpr const char* kRankSql =
    "select rowid, quorlane_rank(texts, 1.0, 2.0) from texts where texts match ?1";
constexpr const char* kItemSql = "select channel, time from items where id = ?1";
// A hit's fields and texts, without a query: FTS5 looks every term up again for each MATCH.
constexpr const char* kHitSql =
    "select items.url, texts.title, items.channel, items.time, texts.text from items, texts"
    " where items.id = ?1 and texts.rowid = ?1";

bool IsDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Empty text is text, never NULL.
void Bind(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text(statement, index, text.data() == nullptr ? "" : text.data(),
                    static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string Column(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  return text == nullptr ? std::string()
                         : std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index)));
}

// Steps a statement to its end; SQLITE_OK when it ran through.
int RunToEnd(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Leaves a statement ready for its next use when the scope ends.
class Used {
 public:
  explicit Used(sqlite3_stmt* statement) : statement_(statement) {}
  ~Used() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Used(const Used&) = delete;
  Used& operator=(const Used&) = delete;

 private:
  sqlite3_stmt* statement_;
};

}  // namespace

// Prepared on first use, kept for the connection's life.
struct CSearchIndex::Statements {
  explicit Statements(sqlite3* connection) : connection_(connection) {}

  // Null with rc set when the statement cannot be prepared.
  sqlite3_stmt* Get(Ovalith::StatementHandle& slot, const char* sql, int& rc) {
    rc = SQLITE_OK;
    if (!slot) {
      sqlite3_stmt* raw = nullptr;
      rc = sqlite3_prepare_v3(connection_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
      slot.reset(raw);
    }
    return slot.get();
  }

  sqlite3* connection_;
  Ovalith::StatementHandle insertItem, updateItem, replaceText, removeUrlText, removeUrlItem,
      removeChannelTexts, removeChannelItems, rank, item, hit, count;
};

CSearchIndex::CSearchIndex() = default;
CSearchIndex::~CSearchIndex() { Close(); }

bool CSearchIndex::IsOpen() const { return connection_ != nullptr; }

void CSearchIndex::Close() noexcept {
  statements_.reset();
  connection_.reset();  // an open transaction ends rolled back
  batchDepth_ = 0;
}

IndexOpenResult CSearchIndex::Open(const std::string& path) {
  Close();
  path_ = path;
  error_.clear();
  if (OpenFile(path) != SearchStatus::kOk) return {IndexOpening::kFailed, error_};
  bool created = false;
  switch (PrepareFile(created)) {
    case SearchStatus::kOk:
      return {created ? IndexOpening::kCreated : IndexOpening::kOpened, {}};
    case SearchStatus::kRecreated:
      return {IndexOpening::kRecreated, error_};
    case SearchStatus::kFailed:
      break;
  }
  Close();
  return {IndexOpening::kFailed, error_};
}

SearchStatus CSearchIndex::OpenFile(const std::string& path) {
  // The engine's allocator is set before its first use in the process, whoever comes first.
  if (const int rc = EnsureEngine(); rc != SQLITE_OK) {
    error_ = std::string("the SQL engine cannot start: ") + sqlite3_errstr(rc);
    return SearchStatus::kFailed;
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  connection_.reset(raw);
  if (rc == SQLITE_OK) rc = RegisterSearchTokenizer(raw);
  if (rc == SQLITE_OK) rc = RegisterSearchRank(raw);
  if (rc != SQLITE_OK) {
    error_ = "cannot open the search index " + path + ": " +
             (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    connection_.reset();
    return SearchStatus::kFailed;
  }
  sqlite3_busy_timeout(raw, Ovalith::Database::kBusyTimeoutMilliseconds);
  // Derived data: a commit need not wait for the disk, and a search in another process need
  // not wait for a batch. A file that a crash leaves damaged is made again.
  sqlite3_exec(raw, "pragma journal_mode=wal; pragma synchronous=normal", nullptr, nullptr, nullptr);
  statements_ = std::make_unique<Statements>(raw);
  return SearchStatus::kOk;
}

SearchStatus CSearchIndex::PrepareFile(bool& created) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(connection_.get(),
                              "select (select user_version from pragma_user_version),"
                              " (select count(*) from sqlite_master)",
                              -1, &raw, nullptr);
  Ovalith::StatementHandle probe(raw);
  if (rc == SQLITE_OK) rc = sqlite3_step(raw);
  const int version = rc == SQLITE_ROW ? sqlite3_column_int(raw, 0) : 0;
  const int objects = rc == SQLITE_ROW ? sqlite3_column_int(raw, 1) : 0;
  probe.reset();
  if (rc != SQLITE_ROW) return Failure(rc);
  if (version == kVersion) return SearchStatus::kOk;
  if (version == 0 && objects == 0) {
    created = true;
    return Run(kItemsTable) == SearchStatus::kOk && Run(kTextsTable) == SearchStatus::kOk
               ? Run(("pragma user_version=" + std::to_string(kVersion)).c_str())
               : SearchStatus::kFailed;
  }
  if (recreating_) return SearchStatus::kFailed;
  error_ = "the search index was of version " + std::to_string(version) + "; it was made again, empty";
  return Recreate();
}

SearchStatus CSearchIndex::Recreate() {
  Close();
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(path_ + suffix, ignored);
  const std::string why = error_;
  if (OpenFile(path_) != SearchStatus::kOk) return SearchStatus::kFailed;
  bool created = false;
  // A file that stays damaged after its removal must not be made again in a circle.
  recreating_ = true;
  const SearchStatus prepared = PrepareFile(created);
  recreating_ = false;
  if (prepared != SearchStatus::kOk || !created) {
    if (error_ == why) error_ = "the search index cannot be made again: " + why;
    Close();
    return SearchStatus::kFailed;
  }
  error_ = why;
  return SearchStatus::kRecreated;
}

SearchStatus CSearchIndex::Failure(int rc) {
  if (!IsOpen()) {
    error_ = "the search index is not open";
    return SearchStatus::kFailed;
  }
  const std::string message = sqlite3_errmsg(connection_.get());
  if (!IsDamage(rc) || recreating_) {
    error_ = message;
    return SearchStatus::kFailed;
  }
  const int depth = batchDepth_;
  error_ = "the search index was damaged (" + message + "); it was made again, empty";
  const SearchStatus status = Recreate();
  if (status != SearchStatus::kRecreated) return status;
  // A batch that was open goes on in the new file, so the caller's commit still holds.
  for (int i = 0; i < depth; ++i) {
    if (Run(i == 0 ? "begin immediate" : "savepoint batch") != SearchStatus::kOk)
      return SearchStatus::kFailed;
    batchDepth_ = i + 1;
  }
  return status;
}

SearchStatus CSearchIndex::Run(const char* sql) {
  if (!IsOpen()) return Failure(SQLITE_MISUSE);
  const int rc = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? SearchStatus::kOk : Failure(rc);
}

template <typename Body>
SearchStatus CSearchIndex::Atomically(Body&& body) {
  if (!IsOpen()) return Failure(SQLITE_MISUSE);
  // FTS5 writes out what it holds at every savepoint: one per call in a batch made each item a
  // segment of its own, merged again and again, and doubled the cost of an item.
  if (batchDepth_ > 0) {
    const int rc = body();
    return rc == SQLITE_OK ? SearchStatus::kOk : Failure(rc);
  }
  if (const SearchStatus begun = Run("savepoint item"); begun != SearchStatus::kOk) return begun;
  const int rc = body();
  if (rc == SQLITE_OK) {
    // A release that fails as the outermost commit (a busy file) leaves the savepoint open.
    const SearchStatus released = Run("release item");
    if (released == SearchStatus::kFailed && IsOpen()) {
      sqlite3_exec(connection_.get(), "rollback to item; release item", nullptr, nullptr, nullptr);
    }
    return released;
  }
  if (IsDamage(rc)) return Failure(rc);
  const SearchStatus status = Failure(rc);
  sqlite3_exec(connection_.get(), "rollback to item; release item", nullptr, nullptr, nullptr);
  return status;
}

SearchStatus CSearchIndex::Add(const SearchItem& item) {
  return Atomically([&] {
    // Not an upsert: a statement that may fail halfway takes a savepoint, at which FTS5 writes
    // out what it holds (see Atomically).
    int rc = SQLITE_OK;
    sqlite3_stmt* insert = statements_->Get(
        statements_->insertItem, "insert or ignore into items(url, channel, time) values(?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) return rc;
    sqlite3_int64 id = 0;
    {
      Used used(insert);
      Bind(insert, 1, item.url);
      Bind(insert, 2, item.channel);
      Bind(insert, 3, item.time);
      if (rc = RunToEnd(insert); rc != SQLITE_OK) return rc;
      if (sqlite3_changes(connection_.get()) > 0) id = sqlite3_last_insert_rowid(connection_.get());
    }
    if (id == 0) {
      sqlite3_stmt* update =
          statements_->Get(statements_->updateItem,
                           "update items set channel = ?2, time = ?3 where url = ?1 returning id", rc);
      if (rc != SQLITE_OK) return rc;
      Used used(update);
      Bind(update, 1, item.url);
      Bind(update, 2, item.channel);
      Bind(update, 3, item.time);
      if (rc = sqlite3_step(update); rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_INTERNAL : rc;
      id = sqlite3_column_int64(update, 0);
      if (rc = RunToEnd(update); rc != SQLITE_OK) return rc;
    }
    sqlite3_stmt* replace = statements_->Get(
        statements_->replaceText, "insert or replace into texts(rowid, title, text) values(?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) return rc;
    Used used(replace);
    sqlite3_bind_int64(replace, 1, id);
    Bind(replace, 2, item.title);
    Bind(replace, 3, item.text);
    return RunToEnd(replace);
  });
}

SearchStatus CSearchIndex::RemoveUrl(std::string_view url) {
  return RemoveWhere(url, {{&Statements::removeUrlText,
                            "delete from texts where rowid = (select id from items where url = ?1)"},
                           {&Statements::removeUrlItem, "delete from items where url = ?1"}});
}

SearchStatus CSearchIndex::RemoveChannel(std::string_view channel) {
  return RemoveWhere(channel, {{&Statements::removeChannelTexts,
                                "delete from texts where rowid in (select id from items where channel = ?1)"},
                               {&Statements::removeChannelItems, "delete from items where channel = ?1"}});
}

SearchStatus CSearchIndex::RemoveWhere(std::string_view key, std::initializer_list<KeptSql> statements) {
  if (!IsOpen()) return Failure(SQLITE_MISUSE);
  return Atomically([&] {
    int rc = SQLITE_OK;
    for (const auto& [slot, sql] : statements) {
      sqlite3_stmt* statement = statements_->Get((*statements_).*slot, sql, rc);
      if (rc != SQLITE_OK) return rc;
      Used used(statement);
      Bind(statement, 1, key);
      if (rc = RunToEnd(statement); rc != SQLITE_OK) return rc;
    }
    return rc;
  });
}

SearchStatus CSearchIndex::Clear() {
  // Dropping the table is far quicker than deleting a million rows from it one by one.
  return Atomically([&] {
    const std::string sql = std::string("delete from items; drop table texts; ") + kTextsTable;
    return sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr);
  });
}

SearchStatus CSearchIndex::BeginBatch() {
  if (const SearchStatus status = Run(batchDepth_ == 0 ? "begin immediate" : "savepoint batch");
      status != SearchStatus::kOk) {
    return status;
  }
  ++batchDepth_;
  return SearchStatus::kOk;
}

SearchStatus CSearchIndex::CommitBatch() {
  if (batchDepth_ == 0) return SearchStatus::kOk;
  --batchDepth_;
  const SearchStatus status = Run(batchDepth_ == 0 ? "commit" : "release batch");
  // A commit that fails leaves the transaction open; end it so the next call starts clean.
  if (status == SearchStatus::kFailed && batchDepth_ == 0 && IsOpen()) {
    sqlite3_exec(connection_.get(), "rollback", nullptr, nullptr, nullptr);
  }
  return status;
}

void CSearchIndex::RollbackBatch() noexcept {
  if (batchDepth_ == 0 || !IsOpen()) return;
  --batchDepth_;
  sqlite3_exec(connection_.get(), batchDepth_ == 0 ? "rollback" : "rollback to batch; release batch", nullptr,
               nullptr, nullptr);
}

SearchStatus CSearchIndex::Search(const SearchRequest& request, std::vector<SearchHit>& hits) {
  hits.clear();
  if (!IsOpen()) return Failure(SQLITE_MISUSE);
  const std::string match = MatchExpression(request.text);
  if (match.empty() || request.limit == 0) return SearchStatus::kOk;
  std::vector<Ranked> chosen;
  if (const SearchStatus status = Choose(request, match, chosen); status != SearchStatus::kOk) return status;
  int rc = SQLITE_OK;
  sqlite3_stmt* hit = statements_->Get(statements_->hit, kHitSql, rc);
  if (rc != SQLITE_OK) return Failure(rc);
  for (const Ranked& ranked : chosen) {
    {
      Used used(hit);
      sqlite3_bind_int64(hit, 1, ranked.id);
      rc = sqlite3_step(hit);
      if (rc == SQLITE_ROW) {
        SearchHit found{Column(hit, 0), Column(hit, 1), Column(hit, 2), Column(hit, 3), {}};
        const std::string text = Column(hit, 4);
        const std::string_view columns[] = {text, found.title};
        found.snippet =
            Snippet(columns, request.text,
                    {request.matchStart, request.matchEnd, "\xE2\x80\xA6", request.snippetTokens});
        hits.push_back(std::move(found));
        continue;
      }
    }
    if (rc != SQLITE_DONE) {
      hits.clear();
      return Failure(rc);
    }
  }
  return SearchStatus::kOk;
}

SearchStatus CSearchIndex::Choose(const SearchRequest& request, const std::string& match,
                                  std::vector<Ranked>& chosen) {
  int rc = SQLITE_OK;
  sqlite3_stmt* rank = statements_->Get(statements_->rank, kRankSql, rc);
  sqlite3_stmt* item = rc == SQLITE_OK ? statements_->Get(statements_->item, kItemSql, rc) : nullptr;
  if (rc != SQLITE_OK) return Failure(rc);
  std::vector<std::pair<double, sqlite3_int64>> matches;
  {
    Used used(rank);
    const std::string ranked = "(" + match + ") AND \"" + std::string(kLengthMarker) + "\"";
    Bind(rank, 1, std::string_view(ranked));
    while ((rc = sqlite3_step(rank)) == SQLITE_ROW)
      matches.emplace_back(sqlite3_column_double(rank, 1), sqlite3_column_int64(rank, 0));
  }
  // Failure may close the connection, so it comes after the statement's reset.
  if (rc != SQLITE_DONE) return Failure(rc);
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  // Best first, through the filters, until the limit and the ties of the last one chosen.
  for (const auto& [score, id] : matches) {
    if (chosen.size() >= request.limit && score != chosen.back().score) break;
    {
      Used used(item);
      sqlite3_bind_int64(item, 1, id);
      rc = sqlite3_step(item);
      if (rc == SQLITE_ROW) {
        const auto* channel = reinterpret_cast<const char*>(sqlite3_column_text(item, 0));
        std::string time = Column(item, 1);
        if ((!request.channel || (channel != nullptr && *request.channel == channel)) &&
            (!request.since || time >= *request.since))
          chosen.push_back({score, id, std::move(time)});
        continue;
      }
    }
    if (rc != SQLITE_DONE) {
      chosen.clear();
      return Failure(rc);
    }
  }
  // Newer first on ties.
  std::stable_sort(chosen.begin(), chosen.end(), [](const Ranked& a, const Ranked& b) {
    return a.score != b.score ? a.score < b.score : a.time > b.time;
  });
  if (chosen.size() > request.limit) chosen.resize(request.limit);
  return SearchStatus::kOk;
}

std::optional<int64_t> CSearchIndex::Count(SearchStatus* status) {
  auto answer = [&](SearchStatus s) {
    if (status != nullptr) *status = s;
  };
  if (!IsOpen()) {
    answer(Failure(SQLITE_MISUSE));
    return std::nullopt;
  }
  int rc = SQLITE_OK;
  sqlite3_stmt* count = statements_->Get(statements_->count, "select count(*) from items", rc);
  if (rc == SQLITE_OK) {
    Used used(count);
    if (rc = sqlite3_step(count); rc == SQLITE_ROW) {
      answer(SearchStatus::kOk);
      return sqlite3_column_int64(count, 0);
    }
  }
  answer(Failure(rc));
  return std::nullopt;
}

}  // namespace quorlane
