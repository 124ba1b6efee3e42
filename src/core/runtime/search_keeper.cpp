// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/search_keeper.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/codepage.h"
#include "core/reports/title_text.h"
#include "core/runtime/announce.h"
#include "core/runtime/search_text.h"
#include "store/statements.h"

namespace quorlane {

namespace {

// Searches again after dropping entries whose items are gone, at most this often.
constexpr int kSearchPasses = 3;

// Reads every stored item's address, as the news list finds them.
void ForEachStoredUrl(const HeldLock<DatabaseLock>& held, Ovalith::Database& news,
                      const std::function<bool(const NewsListRow&)>& onRow) {
  SelectNewsList(held, news, {.cutoff = "", .search = std::nullopt, .channel = std::nullopt}, onRow);
}

// The addresses of a rebuild, in one block rather than a string each.
class UrlList {
 public:
  void Add(std::string_view url) {
    text_.append(url);
    ends_.push_back(text_.size());
  }
  size_t Size() const { return ends_.size(); }
  // The start is the end of the address before it: after adding "ab" and "cde" the block is
  // "abcde" with ends 2 and 5, so At(1) takes 3 characters from 2. The view points into the block,
  // so a later Add may invalidate it.
  std::string_view At(size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }

 private:
  std::string text_;
  std::vector<size_t> ends_;
};

}  // namespace

// The suffix goes onto the file name itself, with no separator: "news.idx" gives
// "news.idx-rebuild" in the same directory.
std::filesystem::path CSearchKeeper::RebuildMarker() const {
  std::filesystem::path marker = file_;
  marker += "-rebuild";
  return marker;
}

void CSearchKeeper::Open(const HeldLock<DatabaseLock>& held, const std::filesystem::path& file) {
  // Kept even when the opening fails: Rebuild uses it to try again, and the marker's name derives
  // from it.
  file_ = file;
  batch_ = false;
  const IndexOpenResult opened = index_.Open(file.string());
  if (opened.state == IndexOpening::kFailed) {
    reason_ = opened.reason;
    Diagnose(context_.diagnostics, "the search index is unavailable: %s\n", reason_.c_str());
    return;
  }
  reason_.clear();
  if (opened.state == IndexOpening::kRecreated) return WantRebuild(opened.reason);
  // The overload with an error code does not throw; a check that fails counts as no marker.
  std::error_code error;
  if (std::filesystem::exists(RebuildMarker(), error)) return WantRebuild("its last rebuild did not end");
  // A new file, or one left empty by a run that ended before it could say so, while the store
  // holds items.
  SearchStatus counted = SearchStatus::kOk;
  // A failed count leaves no value and reads as 0, so it goes on to Take, which asks for the
  // rebuild.
  if (index_.Count(&counted).value_or(0) > 0) return;
  Take(counted, "count");
  bool stored = false;
  try {
    ForEachStoredUrl(held, context_.news, [&](const NewsListRow&) {
      stored = true;
      return false;
    });
  } catch (const Ovalith::SQLException&) {
    // A store that cannot be listed counts as one with items: a needless rebuild costs time, a
    // skipped one would leave items out of the results.
    stored = true;  // rebuilt from what the store holds when it can be read
  }
  if (stored) WantRebuild("the store holds items the index does not");
}

void CSearchKeeper::Close(const HeldLock<DatabaseLock>&) {
  // A store closed in a transaction rolls it back; so does the index on closing.
  if (batch_ && !context_.news.InTransaction()) Take(index_.CommitBatch(), "commit");
  batch_ = false;
  index_.Close();
}

// Being closed comes before the rebuild flag, so a closed index that also wants a rebuild is
// reported as unavailable. Search calls Rebuild in both cases.
SearchIndexState CSearchKeeper::State(const HeldLock<DatabaseLock>&) const {
  if (!index_.IsOpen()) return SearchIndexState::kUnavailable;
  return rebuildNeeded_ ? SearchIndexState::kRebuildNeeded : SearchIndexState::kReady;
}

// Acts only where the two transactions differ: the store's open and ours not begins one, ours open
// and the store's not commits it. Called before an index change, it puts that change on the right
// side of the boundary. It sees that the store's transaction ended, not how: entries of a
// rolled-back one are committed too, and leave through Lost or when a search finds their item
// gone.
bool CSearchKeeper::Follow() {
  if (!index_.IsOpen()) return false;
  const bool storeTransaction = context_.news.IsOpen() && context_.news.InTransaction();
  if (storeTransaction && !batch_) {
    const SearchStatus begun = index_.BeginBatch();
    batch_ = begun == SearchStatus::kOk;
    Take(begun, "begin");  // without it, each change is a transaction of its own
  } else if (!storeTransaction && batch_) {
    // Lowered before the commit, so a commit that fails is not tried again at the next call.
    batch_ = false;
    Take(index_.CommitBatch(), "commit");
  }
  // Asked again, since Take allows for a failed call having closed the index.
  return index_.IsOpen();
}

void CSearchKeeper::Take(SearchStatus status, std::string_view what) {
  if (status == SearchStatus::kOk) return;
  // Never reset: Rebuild compares the count at its start and end, so any failure between them
  // shows, including one from a store change made between two steps.
  ++troubles_;
  const std::string error = index_.Error();
  if (!index_.IsOpen()) {
    batch_ = false;
    reason_ = error;
    Diagnose(context_.diagnostics, "the search index is unavailable: %s\n", error.c_str());
  }
  WantRebuild(std::string(what) + ": " + error);
}

void CSearchKeeper::WantRebuild(std::string_view why) {
  if (!rebuildNeeded_) {
    // A string_view need not end in a null character, hence the length passed with the pointer.
    Diagnose(context_.diagnostics, "the search index is rebuilt at the next search: %.*s\n",
             static_cast<int>(why.size()), why.data());
  }
  MarkUnfinished();
}

void CSearchKeeper::MarkUnfinished() {
  rebuildNeeded_ = true;
  // The next run must know as well; without the mark it rebuilds only an index left empty.
  std::ofstream mark(RebuildMarker(), std::ios::binary | std::ios::app);
}

// The result tells only whether the store has the item. A failed add still returns true and is
// recorded by Take; a failure to read the store is thrown to the caller.
bool CSearchKeeper::Index(const HeldLock<DatabaseLock>& held, std::string_view url) {
  const std::optional<NewsItemRow> item = SelectNewsItem(held, context_.news, url);
  if (!item) return false;
  const std::string title = GbToUtf8(TitleText(item->title));
  const std::string text = SearchableText(item->content);
  Take(index_.Add({item->url, title, text, item->source, item->pubtime}), "add");
  return true;
}

void CSearchKeeper::Stored(const HeldLock<DatabaseLock>& held, std::string_view url) {
  if (!Follow()) return;
  try {
    (void)Index(held, url);
  } catch (const Ovalith::SQLException& e) {
    WantRebuild(std::string("a stored item cannot be read: ") + e.what());
  }
}

void CSearchKeeper::Committed(const HeldLock<DatabaseLock>&) { (void)Follow(); }

void CSearchKeeper::Lost(const HeldLock<DatabaseLock>& held, std::string_view url) {
  if (!Follow()) return;
  try {
    // If the store's transaction has ended, Follow has just committed the batch that held this
    // entry, so the removal comes after it and is not undone with it.
    if (!IsNewsItemStored(held, context_.news, url)) Take(index_.RemoveUrl(url), "remove");
  } catch (const Ovalith::SQLException& e) {
    WantRebuild(std::string("the store cannot be read: ") + e.what());
  }
}

void CSearchKeeper::Cleared(const HeldLock<DatabaseLock>& held) {
  if (!Follow()) return;
  // Groups the clearing with the adding back of the starred items.
  CSearchBatch batch(index_);
  Take(index_.Clear(), "clear");
  try {
    std::vector<std::string> starred;
    const NewsListFilter starredOnly{
        .cutoff = "", .search = std::nullopt, .channel = std::nullopt, .starredOnly = true};
    SelectNewsList(held, context_.news, starredOnly, [&](const NewsListRow& row) {
      // The addresses are collected first and the items read afterwards, so no item is read while
      // the list is still running.
      starred.emplace_back(row.url);
      return true;
    });
    for (const std::string& url : starred) (void)Index(held, url);
  } catch (const Ovalith::SQLException& e) {
    WantRebuild(std::string("the starred items cannot be read: ") + e.what());
  }
  // Reached after a store failure as well: the clearing and the starred items added so far go in,
  // and the rebuild asked for above supplies the rest.
  Take(batch.Commit(), "commit");
}

void CSearchKeeper::Emptied(const HeldLock<DatabaseLock>&) {
  if (Follow()) Take(index_.Clear(), "clear");
}

// Must run before the removal, while the rows can still be listed. It changes nothing in the
// index, so it needs no Follow.
std::vector<std::string> CSearchKeeper::RemovalCandidates(const HeldLock<DatabaseLock>& held,
                                                          std::string_view cutoff) {
  std::vector<std::string> candidates;
  if (!index_.IsOpen()) return candidates;
  try {
    // Only a removal that will delete something pays for the pass over every item.
    if (CountOldReadNews(held, context_.news, cutoff) == 0) return candidates;
    ForEachStoredUrl(held, context_.news, [&](const NewsListRow& row) {
      // Times are compared as text, and one equal to the cutoff is not taken. The star is not
      // tested here; Forget asks the store about each address, so an item the removal kept stays
      // indexed.
      if (row.pubtime < cutoff && row.readflag != "N") candidates.emplace_back(row.url);
      return true;
    });
  } catch (const Ovalith::SQLException& e) {
    WantRebuild(std::string("the old news cannot be read: ") + e.what());
  }
  return candidates;
}

void CSearchKeeper::Forget(const HeldLock<DatabaseLock>& held, const std::vector<std::string>& candidates) {
  if (candidates.empty() || !Follow()) return;
  CSearchBatch batch(index_);
  try {
    for (const std::string& url : candidates) {
      if (!IsNewsItemStored(held, context_.news, url)) Take(index_.RemoveUrl(url), "remove");
    }
  } catch (const Ovalith::SQLException& e) {
    WantRebuild(std::string("the store cannot be read: ") + e.what());
  }
  Take(batch.Commit(), "commit");
}

// Runs the query, then reads each hit from the store, so the result shows the item's present title
// and read mark. Failures other than a remade index return true, since searching again would not
// help; the reason or the state then tells the caller.
bool CSearchKeeper::SearchOnce(const HeldLock<DatabaseLock>& held, const SearchRequest& request,
                               SearchResult& result) {
  for (int pass = 0; pass < kSearchPasses; ++pass) {
    std::vector<SearchHit> hits;
    if (const SearchStatus status = index_.Search(request, hits); status != SearchStatus::kOk) {
      // A search that fails misses nothing in the index; one that found it damaged has made it
      // again, empty.
      if (status == SearchStatus::kRecreated || !index_.IsOpen()) {
        Take(status, "search");
      } else {
        result.reason = index_.Error();
      }
      return status != SearchStatus::kRecreated;
    }
    // Each pass builds the whole list anew, so nothing of the pass before may remain.
    result.items.clear();
    bool dropped = false;
    for (SearchHit& hit : hits) {
      std::optional<NewsItemRow> item = SelectNewsItem(held, context_.news, hit.url);
      if (!item) {
        // Left by a run that ended between the store's change and the index's.
        Take(index_.RemoveUrl(hit.url), "remove");
        dropped = true;
        continue;
      }
      result.items.push_back({item->readflag == "N",
                              TitleText(item->title),
                              {},
                              std::move(item->source),
                              std::move(item->pubtime),
                              std::move(item->url),
                              Utf8ToGb(hit.snippet)});
    }
    // With a limit of 100, 100 hits and 4 of them gone, only 96 items remain, and another pass
    // lets lower-ranked entries fill the gap. With 60 hits there is nothing further to fetch. When
    // the passes run out, the list stays short.
    if (!dropped || hits.size() < request.limit) break;
  }
  CChannelPaths paths;
  // Taken while the database lock is held, so code that needs both must take them in this order,
  // or the two can deadlock.
  CLockGuard view(context_.viewLock);
  for (FoundItem& item : result.items) item.path = paths.Of(view, context_.channels, item.channel);
  return true;
}

// Alternates between short holds of the lock and Rebuild, which takes the lock itself. A failed
// rebuild of the index does not end the search while the index is open: it goes on with what was
// indexed, and the state returned still says a rebuild is needed.
SearchResult CSearchKeeper::Search(const NewsSearch& search, const std::optional<std::string>& since) {
  SearchResult result;
  const std::string text = GbToUtf8(search.text), start = GbToUtf8(search.matchStart),
                    end = GbToUtf8(search.matchEnd);
  SearchRequest request{.text = text, .limit = search.limit, .matchStart = start, .matchEnd = end};
  if (search.channel) request.channel = *search.channel;
  if (since) request.since = *since;
  // A second pass only after the index was found damaged and made again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SearchIndexState state = SearchIndexState::kReady;
    {
      // In a scope of its own, so that the lock is free again before Rebuild asks for it.
      CLockGuard guard(context_.databaseLock);
      state = State(guard);
    }
    if (state != SearchIndexState::kReady) {
      const RebuildResult rebuilt = Rebuild({});
      if (!rebuilt.store.Ok()) {
        result.store = rebuilt.store;
        return result;
      }
      result.rebuilt = rebuilt.Ok();
    }
    CLockGuard guard(context_.databaseLock);
    // Read again: the lock was free since the last look, and the rebuild may have failed.
    result.index = State(guard);
    if (result.index == SearchIndexState::kUnavailable) {
      result.reason = reason_;
      return result;
    }
    try {
      (void)Follow();
      // False means Take has set the rebuild flag, so the next attempt begins by filling the
      // remade index.
      if (SearchOnce(guard, request, result)) break;
    } catch (const Ovalith::SQLException& e) {
      // Items read before the failure are dropped, so a store error never comes with part of a
      // list.
      result.items.clear();
      result.store.error = context_.failures.Record(e);
      return result;
    }
  }
  CLockGuard guard(context_.databaseLock);
  // The search itself can change the state, for instance when removing a stale entry fails.
  result.index = State(guard);
  if (result.index == SearchIndexState::kUnavailable) result.reason = reason_;
  return result;
}

// Lists the addresses under one hold of the lock, then indexes them step by step. Items stored
// meanwhile are not in the list but arrive through Stored. Each early return leaves the rebuild
// flag and marker as they are, so an unfinished rebuild is started again.
RebuildResult CSearchKeeper::Rebuild(const RebuildProgress& progress) {
  RebuildResult result;
  UrlList urls;
  int troubles = 0;
  {
    CLockGuard guard(context_.databaseLock);
    if (!index_.IsOpen() && !file_.empty()) Open(guard, file_);
    if (!Follow()) {
      result.reason = reason_.empty() ? "the search index is not open" : reason_;
      return result;
    }
    // Before the clearing: a run that ends in between leaves a marker for the next Open to find.
    MarkUnfinished();
    // Taken after the opening and Follow, so their troubles do not count against this rebuild.
    troubles = troubles_;
    Take(index_.Clear(), "clear");
    try {
      ForEachStoredUrl(guard, context_.news, [&](const NewsListRow& row) {
        urls.Add(row.url);
        return true;
      });
    } catch (const Ovalith::SQLException& e) {
      result.store.error = context_.failures.Record(e);
      return result;
    }
  }
  const auto total = static_cast<int64_t>(urls.Size());
  if (progress) progress(0, total);
  // 4500 addresses with steps of 2000 start at 0, 2000 and 4000; the last step ends at the smaller
  // of 4500 and 6000, and the progress reads 2000, 4000, 4500.
  for (size_t first = 0; first < urls.Size(); first += kRebuildStep) {
    {
      CLockGuard guard(context_.databaseLock);
      // A closed index ends the loop, and the check after it turns this into the reason.
      if (!Follow()) break;
      CSearchBatch batch(index_);
      // One transaction of the store for the step's reads, rather than one per item, unless a
      // refresh has one open.
      const bool reading = !context_.news.InTransaction();
      try {
        if (reading) BeginTransaction(guard, context_.news);
        for (size_t i = first; i < std::min(urls.Size(), first + kRebuildStep); ++i) {
          // An item deleted since the start is left out.
          if (Index(guard, urls.At(i))) ++result.items;
        }
        if (reading) CommitTransaction(guard, context_.news);
      } catch (const Ovalith::SQLException& e) {
        if (reading) EndFailedTransaction(guard, context_.news);
        result.store.error = context_.failures.Record(e);
        return result;
      }
      Take(batch.Commit(), "commit");
    }
    // Called without the database lock, so a slow callback does not hold up the store.
    if (progress) progress(static_cast<int64_t>(std::min(urls.Size(), first + kRebuildStep)), total);
  }
  CLockGuard guard(context_.databaseLock);
  // One trouble anywhere since the start may mean a missing entry, so the index is not declared
  // complete.
  if (troubles_ != troubles || !index_.IsOpen()) {
    result.reason =
        "the search index failed during the rebuild: " + (reason_.empty() ? index_.Error() : reason_);
    return result;
  }
  rebuildNeeded_ = false;
  std::error_code ignored;
  // Removed last, once the index is whole. If it cannot be removed, the next run merely rebuilds
  // once more.
  std::filesystem::remove(RebuildMarker(), ignored);
  return result;
}

}  // namespace quorlane
