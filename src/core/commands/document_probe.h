// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace quorlane {

// How the pipeline reads a document, without storing anything: the same routing as the
// dispatcher (the feed test, then the readers) and, for a page that is no feed, what a channel
// job harvests from it and how an article job would judge it.

// A feed item as the reader hands it on; its texts live only as long as that call.
struct InspectedItem {
  std::string_view title;
  std::string_view link;
  std::string_view publicationTime;
  size_t descriptionLength = 0;
};
using InspectedItemHandler = std::function<void(const InspectedItem&)>;
struct HarvestedLink {
  std::string title;
  std::string url;
};
struct ArticleJudgement {
  std::string date;           // the first date of the page's text as timestamp text; empty: none
  bool recent = false;        // dated less than two days before now, so a harvested page is taken
  size_t mainTextLength = 0;  // 0 when the page has less than the threshold
  size_t mainTextThreshold = 0;
  std::optional<bool> headlineFound;  // with an expected title: whether the headline search finds it
};
struct InspectResult {
  int kind = 0;                             // the dispatcher's result
  std::vector<HarvestedLink> links;         // a page's article links
  std::optional<ArticleJudgement> article;  // a page's judgement as an article; none for a feed
};

// "RDF", "RSS 2.0", "Atom" or "other".
std::string_view KindName(int kind);

// source is the address the document came from and contentType the Content-Type it came with
// (empty for a file), which a page's charset may come from as in a refresh; title the headline an
// article job would expect. A feed's items go to eachItem in document order, as the reader hands
// them on, so that none of them is copied. now (seconds since the epoch) dates the items; empty:
// the system clock.
InspectResult InspectDocument(std::string_view source, std::string_view document,
                              std::string_view contentType, const std::optional<std::string>& title,
                              DiagnosticsSink& diagnostics, const InspectedItemHandler& eachItem,
                              const std::function<int64_t()>& now = {});

}  // namespace quorlane
