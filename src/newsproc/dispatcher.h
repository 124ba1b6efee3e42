// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string_view>

#include "base/diagnostics.h"
#include "feeds/atom_items.h"
#include "feeds/charset.h"
#include "feeds/date_finder.h"
#include "feeds/feed_items.h"
#include "newsproc/harvest_links.h"
#include "newsproc/news_item_store.h"

namespace quorlane {

// What a downloaded document was read as.
namespace dispatch_result {
inline constexpr int kRdf = 0;
inline constexpr int kRss2 = 1;
inline constexpr int kOther = 2;
inline constexpr int kAtom = 3;
}  // namespace dispatch_result

// Routes every downloaded document: feeds to the feed readers, recent article pages with main
// text to the item store, and channel pages that are no feed to the link harvester.
class CDocumentDispatcher {
 public:
  struct Context {
    CNewsItemStore& store;
    StartDownloadFn startDownload;  // for harvested links
    FeedClock now = CurrentTimeValue;
    DiagnosticsSink& diagnostics = DefaultDiagnostics();
    // What a channel's documents (by the job's source) do to their UTF-8 text on the way to
    // code page 936; none, or an empty rewrite, leaves it as it is.
    std::function<Utf8Rewrite(std::string_view source)> rewriteFor = {};
  };

  explicit CDocumentDispatcher(Context context) : context_(std::move(context)) {}

  // contentType is the Content-Type of the answer that brought the document, if known.
  int DispatchDocument(std::string_view title, std::string_view source, std::string_view url,
                       std::string_view publicationTime, std::string_view document,
                       std::string_view contentType = {});

 private:
  Context context_;
};

// The feed test, then the RDF, the RSS 2.0 and the Atom reader in turn, handing the items to
// sink: kRdf, kRss2 or kAtom for the reader that took the document, kOther when none did.
// Relative Atom links are resolved against address, where the document came from. A feed read
// as UTF-8 passes through rewrite first.
int ReadFeedDocument(std::string_view source, std::string_view address, std::string_view document,
                     FeedItemSink& sink, const FeedClock& now, DiagnosticsSink& diagnostics,
                     const Utf8Rewrite& rewrite = {});

// Whether a document is worth offering to the feed readers: "?xml", "<rdf:rdf", "<rss" and
// white space, or "<feed", in any letter case.
bool LooksLikeFeed(std::string_view document);

// Whether a date found in a page's text makes it recent enough to be stored: less than two
// whole days before now.
bool IsRecentPageDate(const DateInText& date, TimeValue now);

}  // namespace quorlane
