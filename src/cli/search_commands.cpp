// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <array>
#include <cstdio>

#include "base/ascii.h"
#include "cli/cli_run.h"
#include "cli/record_fields.h"
#include "core/commands/settings_check.h"

namespace quorlane::cli {

// Implements full-text search and the rebuilding of its index. Both commands share RebuildIndex:
// Reindex runs it on request, Search only when the index state asks for it. Search checks its
// options before it loads anything, then loads the channel tree, which must precede the channel
// lookup and the query because the hits take their channel names from it. Rebuild progress goes to
// stderr, so stdout carries only the records or the final count.
std::optional<int64_t> CCliRun::RebuildIndex() {
  // Redrawn in place on a terminal; elsewhere a line for each step only when asked for.
  const bool terminal = isatty(fileno(stderr)) != 0;
  const RebuildResult rebuilt = app_.RebuildSearchIndex([&](int64_t done, int64_t total) {
    if (terminal) {
      std::fprintf(stderr, "\rindexed %lld of %lld items", static_cast<long long>(done),
                   static_cast<long long>(total));
    } else if (args_.verbose) {
      std::fprintf(stderr, "indexed %lld of %lld items\n", static_cast<long long>(done),
                   static_cast<long long>(total));
    }
    std::fflush(stderr);
  });
  // The progress line is redrawn with a carriage return and no line break, so this break keeps the
  // next message off it.
  if (terminal) std::fputc('\n', stderr);
  if (!rebuilt.store.Ok()) return StoreFailed(rebuilt.store);
  // The store can be fine while the rebuild itself failed. The cause is reported here, so callers
  // only turn the empty result into an exit code.
  if (!rebuilt.Ok()) {
    Complain("the search index cannot be rebuilt: " + Gb(rebuilt.reason));
    return std::nullopt;
  }
  return rebuilt.items;
}

int CCliRun::Reindex() {
  const std::optional<int64_t> items = RebuildIndex();
  if (!items) return kExitFailed;
  std::printf("%lld %s indexed\n", static_cast<long long>(*items), *items == 1 ? "item" : "items");
  return kExitOk;
}

int CCliRun::Search() {
  NewsSearch search;
  std::string words;
  // Separate arguments are joined with one blank: the two words red and fox give the same text as
  // one quoted "red fox".
  for (const std::string& word : args_.positional) words += (words.empty() ? "" : " ") + word;
  search.text = Gb(TrimmedWhiteSpace(words));
  if (search.text.empty()) return Fail("give the words to search for", kExitUsage);
  if (const auto window = args_.Option("window")) {
    const std::optional<int> index = WholeNumber(*window);
    if (!index || *index < 0 || *index > 4) return Fail("--window takes 0 to 4", kExitUsage);
    search.window = *index;
  }
  if (const auto limit = args_.Option("limit")) {
    const std::optional<int> count = WholeNumber(*limit);
    if (!count || *count <= 0) return Fail("--limit takes a whole number, 1 or more", kExitUsage);
    search.limit = static_cast<size_t>(*count);
  }
  // The tree names the channels of the items found; no count is printed.
  if (const StoreResult tree = app_.ReloadChannelTreeWithoutCounts(); !tree.Ok()) return Fail(Gb(tree.error));
  if (const auto channel = args_.Option("channel")) {
    const auto match = Channel(*channel);
    if (!match) return kExitFailed;
    search.channel = match->url;
  }
  if (app_.SearchState() == SearchIndexState::kRebuildNeeded) {
    Complain("the search index is being rebuilt");
    if (!RebuildIndex()) return kExitFailed;
  }
  const SearchResult found = app_.SearchNews(search);
  if (!found.store.Ok()) {
    StoreFailed(found.store);
    return kExitFailed;
  }
  if (found.index == SearchIndexState::kUnavailable) {
    return Fail("the search index is unavailable: " + Gb(found.reason));
  }
  // The order of these checks matters: store errors, an unavailable index and a failed query end
  // the command, while an index that is merely incomplete gives a warning and its hits are still
  // listed.
  if (!found.reason.empty()) return Fail("the search failed: " + Gb(found.reason));
  if (found.index == SearchIndexState::kRebuildNeeded) {
    Complain("the search index is incomplete; 'reindex' rebuilds it");
  }
  CRecordWriter records = Records(record_fields::kFoundItem);
  for (const FoundItem& item : found.items) {
    // The column is the read flag, so it is the inverse of unread: an unread item gives N. The
    // cells must keep the order of kFoundItem.
    const std::array<std::string_view, 6> cells{item.unread ? "N" : "Y", item.title, item.path,
                                                item.published,          item.url,   item.snippet};
    records.Write(cells);
  }
  return kExitOk;
}

}  // namespace quorlane::cli
