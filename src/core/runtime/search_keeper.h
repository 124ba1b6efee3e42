// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "core/reports/channel_list.h"
#include "core/runtime/search_records.h"
#include "core/runtime/store_failures.h"
#include "search/search_index.h"
#include "store/database.h"

namespace quorlane {

// Keeps the full-text index of the stored items (a file of its own beside the store) in step
// with the store: every new item goes into the index's transaction while the store's is open,
// and that commits when the store's has committed; clearing, emptying and the removal of old
// news take the same items out. The read marks do not touch it. The index takes no lock of its
// own: every call runs under the database lock (the rebuild takes it step by step), so the two
// files change in one order. A missing, damaged, old or unfinished index is made again and
// rebuilt from the store; a failure of the index is written to the diagnostics and never fails
// the store's work. The index holds UTF-8 text; addresses and channel keys as the store has them.
class CSearchKeeper {
 public:
  struct Context {
    Ovalith::Database& news;
    DatabaseLock& databaseLock;
    ViewLock& viewLock;
    const CChannelList& channels;  // for the channel paths of the items found
    CStoreFailureLog& failures;
    DiagnosticsSink& diagnostics;
  };

  // Items indexed in one step of a rebuild, under one hold of the database lock.
  static constexpr size_t kRebuildStep = 2000;

  explicit CSearchKeeper(Context context) : context_(context) {}

  // Opens the index at file, or makes it; one that is new or made again wants a rebuild.
  void Open(const HeldLock<DatabaseLock>&, const std::filesystem::path& file);
  // Commits what the index holds for a committed store, else rolls it back with the store's.
  void Close(const HeldLock<DatabaseLock>&);

  SearchIndexState State(const HeldLock<DatabaseLock>&) const;

  // The store's changes.
  // An item has just been stored at url; it is read back and indexed.
  void Stored(const HeldLock<DatabaseLock>&, std::string_view url);
  // The store's transaction has ended: the index's ends the same way.
  void Committed(const HeldLock<DatabaseLock>&);
  // A failed transaction took the item at url with it, unless it has been stored again since.
  void Lost(const HeldLock<DatabaseLock>&, std::string_view url);
  // Every item but the starred ones has been deleted.
  void Cleared(const HeldLock<DatabaseLock>&);
  // Every item has been deleted.
  void Emptied(const HeldLock<DatabaseLock>&);
  // The addresses of the items that a removal of old news before cutoff may delete (the read,
  // unstarred items published before it); after the removal, Forget takes those the store no
  // longer holds out of the index.
  std::vector<std::string> RemovalCandidates(const HeldLock<DatabaseLock>&, std::string_view cutoff);
  void Forget(const HeldLock<DatabaseLock>&, const std::vector<std::string>& candidates);

  // These two take the database lock themselves.
  // The items that match, best first, each as the store has it now (an index entry whose item is
  // gone is dropped and forgotten); since: only those published at or after it. An index that
  // wants a rebuild is rebuilt first, and one found damaged is rebuilt and searched again.
  SearchResult Search(const NewsSearch& search, const std::optional<std::string>& since);
  // Empties the index and indexes every stored item again, kRebuildStep items per hold of the
  // database lock, so stores and list loads go on meanwhile (what they change is kept in step).
  // An index that is not open is opened again first.
  RebuildResult Rebuild(const RebuildProgress& progress);

 private:
  // The index's transaction follows the store's: begun while the store's is open, committed once
  // it has ended. False when the index is not open.
  bool Follow();
  // What an index call did: a file made again, or a change it could not take, wants a rebuild.
  void Take(SearchStatus status, std::string_view what);
  // One search of the open index; false when the index was found damaged (and made again).
  bool SearchOnce(const HeldLock<DatabaseLock>&, const SearchRequest& request, SearchResult& result);
  // Says why once, then MarkUnfinished.
  void WantRebuild(std::string_view why);
  // The index misses items until a rebuild has ended, in this run and the next.
  void MarkUnfinished();
  // Indexes the item as the store holds it; false when there is none.
  bool Index(const HeldLock<DatabaseLock>&, std::string_view url);
  std::filesystem::path RebuildMarker() const;

  Context context_;
  // All guarded by the database lock.
  CSearchIndex index_;
  std::filesystem::path file_;
  bool batch_ = false;  // the index's transaction that follows the store's is open
  bool rebuildNeeded_ = false;
  int troubles_ = 0;  // index calls that did not do their work, to tell whether a rebuild did
  std::string reason_;
};

}  // namespace quorlane
