// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/refresh_results.h"

#include <algorithm>

#include "newsproc/dispatcher.h"

namespace quorlane {

// Gathers outcomes and counts per channel address under one mutex, words them as text and keeps
// the finished ones. Each recording call goes through Open, which makes the entry at first
// mention, so the calls for a channel may come in any order. FinishOpen moves the open entries
// out, completes them and files them as last results, which Last returns as copies.
bool ChannelResult::Failed() const {
  return !fetch.Ok() || kind < 0 || itemsLost > 0 ||
         (kind == dispatch_result::kOther && !unchanged && linksHarvested == 0 && itemsStored == 0);
}

std::string DescribeChannelResult(const ChannelResult& result) {
  // The order of the tests ranks the reasons: a failed fetch hides the counts, and lost items come
  // before the kind, so a feed with 3 stored and 2 lost gives "3 new, 2 not stored: the store
  // failed".
  if (!result.fetch.Ok()) return DescribeFetchOutcome(result.fetch);
  if (result.itemsLost > 0) {
    return std::to_string(result.itemsStored) + " new, " + std::to_string(result.itemsLost) +
           " not stored: the store failed";
  }
  if (result.kind == dispatch_result::kRdf || result.kind == dispatch_result::kRss2 ||
      result.kind == dispatch_result::kAtom) {
    std::string text = std::to_string(result.itemsStored) + " new";
    if (result.descriptionsKept > 0) {
      text += ", " + std::to_string(result.descriptionsKept) + " with their description only";
    }
    return text;
  }
  if (result.kind < 0) return "nothing was read";
  // Comes after the feed kinds, so an unchanged feed with nothing stored reads "0 new" instead.
  if (result.unchanged) return "unchanged";
  return "not a feed: " + std::to_string(result.linksHarvested) + " links harvested, " +
         std::to_string(result.itemsStored) + " articles stored";
}

ChannelResult& CRefreshResults::Open(std::string_view channel) {
  const auto it =
      std::find_if(open_.begin(), open_.end(), [&](const ChannelResult& r) { return r.url == channel; });
  if (it != open_.end()) return *it;
  // Appending keeps the order of first mention. A later append may move the entries, so the
  // reference is good only while the caller still holds the mutex.
  ChannelResult& result = open_.emplace_back();
  result.url = channel;
  return result;
}

void CRefreshResults::DocumentRead(std::string_view channel, int kind) {
  std::lock_guard lock(mutex_);
  Open(channel).kind = kind;
}

void CRefreshResults::DocumentUnchanged(std::string_view channel, int kind) {
  std::lock_guard lock(mutex_);
  ChannelResult& result = Open(channel);
  result.kind = kind;
  result.unchanged = true;
}

void CRefreshResults::ChannelFetched(std::string_view channel, const FetchOutcome& outcome) {
  std::lock_guard lock(mutex_);
  Open(channel).fetch = outcome;
}

void CRefreshResults::LinkHarvested(std::string_view channel) {
  std::lock_guard lock(mutex_);
  ++Open(channel).linksHarvested;
}

void CRefreshResults::ItemStored(std::string_view channel) {
  std::lock_guard lock(mutex_);
  ++Open(channel).itemsStored;
}

void CRefreshResults::ItemLost(std::string_view channel) {
  std::lock_guard lock(mutex_);
  ++Open(channel).itemsLost;
}

void CRefreshResults::DescriptionKept(std::string_view channel) {
  std::lock_guard lock(mutex_);
  ++Open(channel).descriptionsKept;
}

bool CRefreshResults::HasOpen() const {
  std::lock_guard lock(mutex_);
  return !open_.empty();
}

std::vector<ChannelResult> CRefreshResults::FinishOpen(
    std::string_view at, const std::function<std::string(std::string_view)>& nameOf) {
  std::vector<ChannelResult> finished;
  {
    std::lock_guard lock(mutex_);
    finished = std::move(open_);
    open_.clear();
  }
  // nameOf runs without the mutex, so it may take other locks or call back into this object. What
  // is recorded meanwhile opens new entries, left for the next finish.
  for (ChannelResult& result : finished) {
    result.at = at;
    result.name = nameOf(result.url);
  }
  std::lock_guard lock(mutex_);
  for (const ChannelResult& result : finished) {
    last_.insert_or_assign(result.url, result);
  }
  return finished;
}

std::optional<ChannelResult> CRefreshResults::Last(std::string_view url) const {
  std::lock_guard lock(mutex_);
  const auto it = last_.find(url);
  return it == last_.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace quorlane
