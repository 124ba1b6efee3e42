// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/credentials.h"
#include "base/fetch_outcome.h"
#include "base/transfer_limits.h"

// What an address the user types offers to subscribe: a feed with its channel title, or a web
// page with the feeds it announces, so that a site's address can lead to its feed.
namespace quorlane {

// A feed that a page announces.
struct AnnouncedFeed {
  std::string url;    // absolute
  std::string title;  // GB2312; empty when the link gives none
};

// The feeds that page announces with <link rel="alternate" type="application/rss+xml"> or
// "application/atom+xml", in document order, each address once, resolved against pageUrl.
// contentType is the Content-Type the page came with (empty for none), which its charset may
// come from; titles are converted to GB2312 as the page would be on intake.
std::vector<AnnouncedFeed> FindAnnouncedFeeds(std::string_view page, std::string_view pageUrl,
                                              std::string_view contentType);

struct ChannelOffer {
  FetchOutcome fetch;
  std::string title;                 // the channel title, trimmed; empty for a document that names none
  std::vector<AnnouncedFeed> feeds;  // a document without a channel title: the feeds it announces
};
// Fetches url at once and reads what it offers; nothing but the outcome when the fetch failed.
ChannelOffer FetchChannelOffer(const std::string& url, CredentialsPrompt& prompt,
                               const TransferLimits& limits = DirectFetchLimits());

}  // namespace quorlane
