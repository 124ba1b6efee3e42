// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fetch_outcome.h"

namespace quorlane {

// What one channel gave in a refresh: the fetch of its own document, what that document was
// read as, and what it caused (links harvested, items stored).
struct ChannelResult {
  std::string url;
  std::string name;  // GB2312, from the channel tree; empty when the tree has no row for it
  FetchOutcome fetch;
  int kind = -1;  // the dispatcher's result for the channel document; -1 when none was read
  int linksHarvested = 0;
  int itemsStored = 0;
  // Of those, feed items stored with their description for want of their article.
  int descriptionsKept = 0;
  int itemsLost = 0;       // read but kept out of the store by a failed statement
  bool unchanged = false;  // the server answered our conditional request with 304
  std::string at;          // timestamp text of the end of the channel's downloads

  // The channel gave nothing, or not all it gave is stored: its fetch failed, a statement kept
  // some of its items out of the store, or its document was no feed and gave neither links nor
  // articles although it had changed.
  bool Failed() const;
};

// "3 new", "unchanged" for a portal page the server says is as before, or the reason the channel
// gave nothing: the fetch's own ("HTTP 404 Not Found", "cannot connect to host:port", ...) or
// "not a feed: N links harvested, M articles stored".
std::string DescribeChannelResult(const ChannelResult& result);

// Collects the results of the channels being downloaded, from the worker threads, and keeps the
// last finished result of every channel for the front ends.
class CRefreshResults {
 public:
  // Worker threads, keyed by the channel's address (the job's source).
  void DocumentRead(std::string_view channel, int kind);
  // The channel document is the one read last time, of that kind.
  void DocumentUnchanged(std::string_view channel, int kind);
  void ChannelFetched(std::string_view channel, const FetchOutcome& outcome);
  void LinkHarvested(std::string_view channel);
  void ItemStored(std::string_view channel);
  void DescriptionKept(std::string_view channel);
  void ItemLost(std::string_view channel);

  // Whether a channel's downloads have begun and not yet been finished.
  bool HasOpen() const;
  // Ends every open result (when nothing waits or runs any more): stamps it, keeps it as the
  // channel's last, and returns them in the order their channel documents were fetched.
  std::vector<ChannelResult> FinishOpen(std::string_view at,
                                        const std::function<std::string(std::string_view)>& nameOf);

  std::optional<ChannelResult> Last(std::string_view url) const;

 private:
  ChannelResult& Open(std::string_view channel);  // with mutex_ held

  mutable std::mutex mutex_;
  std::vector<ChannelResult> open_;
  std::map<std::string, ChannelResult, std::less<>> last_;
};

}  // namespace quorlane
