// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/database.h"

namespace quorlane {

// One stored item as the index keeps it, all text in UTF-8. The time is the item's
// publication time in the store's form ("2024-05-01 08:30:00"), compared as text.
struct SearchItem {
  std::string_view url;
  std::string_view title;
  std::string_view text;
  std::string_view channel;
  std::string_view time;
};

struct SearchRequest {
  std::string_view text;                                   // what the user typed
  size_t limit = 100;                                      // at most this many hits
  std::optional<std::string_view> channel = std::nullopt;  // only this channel's items
  std::optional<std::string_view> since = std::nullopt;    // only items timed at or after this
  std::string_view matchStart = "\x01";                    // put around every match in the snippet
  std::string_view matchEnd = "\x02";
  int snippetTokens = 32;  // the snippet's length in tokens (an ideograph each)
};

struct SearchHit {
  std::string url;
  std::string title;
  std::string channel;
  std::string time;
  std::string snippet;  // title or text around the best match, matches marked
};

// What a call did. kRecreated: the file was damaged, or the engine found it damaged during
// the call; it is now a new, empty index and the caller rebuilds it. kFailed: the call did not
// happen (a busy or full disk, a folder that cannot be written); Error() says why.
enum class SearchStatus { kOk, kRecreated, kFailed };

// What Open found. kCreated: there was no index (or an empty file); kRecreated: the file was
// damaged or of another version and is now empty. Both want a rebuild.
enum class IndexOpening { kOpened, kCreated, kRecreated, kFailed };

struct IndexOpenResult {
  IndexOpening state = IndexOpening::kFailed;
  std::string reason;  // for kRecreated and kFailed: what was wrong with the file
};

// The full-text index of stored items in a standard SQLite file of its own (the default VFS,
// not the store's): derived data, made again whenever it is missing, damaged or old. No call
// throws; each returns a status. Not thread-safe: the caller holds its lock around every call.
//
// The file holds a rowid table `items` (url, channel, time, with indexes on url and channel,
// so that replacing, removing and filtering never scan) and an FTS5 table `texts` (text,
// title) that keeps its own copy of the text for snippets, joined by rowid. The table's
// tokenizer marks every value's length (kLengthMarker), from which the rank reads it.
class CSearchIndex {
 public:
  // PRAGMA user_version of the current layout; another version is made again.
  static constexpr int kVersion = 3;

  CSearchIndex();
  ~CSearchIndex();
  CSearchIndex(const CSearchIndex&) = delete;
  CSearchIndex& operator=(const CSearchIndex&) = delete;

  // Opens or creates the index at path; a damaged or old file is replaced with an empty one.
  IndexOpenResult Open(const std::string& path);
  // Rolls back an open batch. Safe on a closed index.
  void Close() noexcept;
  bool IsOpen() const;

  // Adds an item, or replaces the one with the same url.
  SearchStatus Add(const SearchItem& item);
  SearchStatus RemoveUrl(std::string_view url);
  SearchStatus RemoveChannel(std::string_view channel);
  SearchStatus Clear();

  // One transaction for everything until CommitBatch; without a batch, every call is a
  // transaction of its own. A nested batch is a savepoint: its rollback undoes only its own
  // calls. An outermost commit that fails rolls the whole batch back. In a batch, a call that
  // fails may have done part of its work (an item without its text): the caller rebuilds.
  SearchStatus BeginBatch();
  SearchStatus CommitBatch();
  void RollbackBatch() noexcept;

  // Best first: bm25 over title (counted twice) and text, newer first on ties. A request
  // whose text has no token finds nothing.
  SearchStatus Search(const SearchRequest& request, std::vector<SearchHit>& hits);
  // How many items the index holds; nullopt when it cannot say (see the status).
  std::optional<int64_t> Count(SearchStatus* status = nullptr);

  // Why the last call failed or recreated the file.
  const std::string& Error() const { return error_; }

 private:
  struct Statements;
  struct Ranked {
    double score;  // lower is better
    int64_t id;
    std::string time;
  };

  SearchStatus OpenFile(const std::string& path);
  SearchStatus PrepareFile(bool& created);
  SearchStatus Recreate();
  // The request's best matches in order: ranked all, then looked up best first until the
  // limit is reached and its ties are in.
  SearchStatus Choose(const SearchRequest& request, const std::string& match, std::vector<Ranked>& chosen);
  // The status for an engine result code, with the file made again when it is damaged.
  SearchStatus Failure(int rc);
  // Runs body in a transaction of its own, undone when it fails; in a batch, as part of it.
  template <typename Body>
  SearchStatus Atomically(Body&& body);
  SearchStatus Run(const char* sql);
  // A kept statement and its text.
  using KeptSql = std::pair<Ovalith::StatementHandle Statements::*, const char*>;
  // Runs each statement with key bound to ?1, all in one savepoint.
  SearchStatus RemoveWhere(std::string_view key, std::initializer_list<KeptSql> statements);

  std::string path_;
  Ovalith::ConnectionHandle connection_;
  std::unique_ptr<Statements> statements_;
  int batchDepth_ = 0;
  bool recreating_ = false;
  std::string error_;
};

// A batch for one scope: begun by the constructor, rolled back by the destructor unless
// Commit ran. When it could not begin, the calls in its scope run each on their own.
class CSearchBatch {
 public:
  explicit CSearchBatch(CSearchIndex& index)
      : index_(index), status_(index.BeginBatch()), done_(status_ != SearchStatus::kOk) {}
  ~CSearchBatch() {
    if (!done_) index_.RollbackBatch();
  }
  CSearchBatch(const CSearchBatch&) = delete;
  CSearchBatch& operator=(const CSearchBatch&) = delete;

  // What beginning the batch did.
  SearchStatus Begun() const { return status_; }
  SearchStatus Commit() {
    if (done_) return status_;
    done_ = true;
    return index_.CommitBatch();
  }

 private:
  CSearchIndex& index_;
  SearchStatus status_;
  bool done_;
};

}  // namespace quorlane
