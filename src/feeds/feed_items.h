// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "feeds/feed_date.h"

namespace quorlane {

// The item store's feed-item entry, implemented by the news processing layer. All texts
// are GB2312; publicationTime is timestamp text (or a date text no parser read, or empty).
class FeedItemSink {
 public:
  virtual ~FeedItemSink() = default;
  virtual void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                             std::string_view publicationTime, std::string_view description) = 0;
};

using FeedClock = std::function<TimeValue()>;

// An item's publication time: its date element through the date rules; without one, or with one
// that cannot be read, the first date of its description, or the current time when the
// description has none.
std::string FeedItemPublicationTime(std::string_view date, std::string_view description, const FeedClock& now,
                                    DiagnosticsSink& diagnostics);

// Each reads the items of one feed and hands every complete item to sink with source as
// its channel key. Relative links are resolved against xml:base and source, the channel's
// address. True exactly when the document is an RDF feed (or an RSS feed of version 2.0 or 0.91
// to 0.94).
bool ReadRdfItems(std::string_view source, std::string_view document, FeedItemSink& sink,
                  const FeedClock& now = CurrentTimeValue,
                  DiagnosticsSink& diagnostics = DefaultDiagnostics());
bool ReadRss2Items(std::string_view source, std::string_view document, FeedItemSink& sink,
                   const FeedClock& now = CurrentTimeValue,
                   DiagnosticsSink& diagnostics = DefaultDiagnostics());

}  // namespace quorlane
