// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime/store_result.h"

// What the front ends ask of the full-text search over the stored news, and what they hear. All
// text is GB2312, as everywhere at the front door: the front ends convert at their edge.
namespace quorlane {

struct NewsSearch {
  std::string text = {};                              // as the user typed it: every word must match
  std::optional<int> window = std::nullopt;           // only the items of a time window (0-4)
  std::optional<std::string> channel = std::nullopt;  // only the items of this channel address
  size_t limit = 100;                                 // at most this many items
  std::string matchStart = {};                        // put before and after every match in the snippet
  std::string matchEnd = {};
};

// One item found, best first.
struct FoundItem {
  bool unread = false;
  std::string title;    // as the news list shows it
  std::string path;     // the channel as the list names it; empty for a channel no longer subscribed
  std::string channel;  // the channel's address, the item's source
  std::string published;
  std::string url;
  std::string snippet;  // the title or text around the best match
};

enum class SearchIndexState {
  kReady,
  kRebuildNeeded,  // missing, damaged, old or unfinished: the next search rebuilds it first
  kUnavailable,    // cannot be opened or written (see the reason)
};

struct [[nodiscard]] SearchResult {
  std::vector<FoundItem> items;
  SearchIndexState index = SearchIndexState::kReady;  // after the search
  std::string reason;    // why the index is unavailable, or why the search failed
  bool rebuilt = false;  // the index was rebuilt before the search
  StoreResult store;
};

struct [[nodiscard]] RebuildResult {
  int64_t items = 0;   // indexed
  std::string reason;  // why the index could not be rebuilt: it is unavailable
  StoreResult store;
  bool Ok() const { return reason.empty() && store.Ok(); }
};

// Called as a rebuild goes on: items indexed of those the store held at its start.
using RebuildProgress = std::function<void(int64_t done, int64_t total)>;

}  // namespace quorlane
