// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/document_probe.h"

#include <chrono>

#include "feeds/charset.h"
#include "feeds/date_finder.h"
#include "feeds/feed_date.h"
#include "feeds/feed_items.h"
#include "newsproc/dispatcher.h"
#include "newsproc/harvest_links.h"
#include "newsproc/html2text.h"
#include "newsproc/title_search.h"

namespace quorlane {

namespace {

// Hands on what the feed readers hand on.
class ForwardingSink final : public FeedItemSink {
 public:
  // Only a reference to the handler is kept, so the handler must outlive the sink; InspectDocument
  // uses the sink only within its own call.
  explicit ForwardingSink(const InspectedItemHandler& eachItem) : eachItem_(eachItem) {}
  void StoreFeedItem(std::string_view title, std::string_view, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override {
    // The texts are passed on as views, without a copy, and the description only as its length in
    // bytes.
    eachItem_({title, link, publicationTime, description.size()});
  }

 private:
  const InspectedItemHandler& eachItem_;
};

ArticleJudgement JudgeArticle(std::string_view document, const std::optional<std::string>& title,
                              const FeedClock& now, DiagnosticsSink& diagnostics) {
  ArticleJudgement judgement;
  // The clock is read once, so that finding the date and judging its age rest on the same moment.
  const TimeValue at = now();
  const DateInText date = FindDateInText(document, at);
  // When no date is found, the date text stays empty and recent stays false.
  if (date.found) {
    judgement.date = FormatDateInText(date);
    judgement.recent = IsRecentPageDate(date, at);
  }
  std::string text;
  html2text(document, text, diagnostics);
  judgement.mainTextLength = text.size();
  judgement.mainTextThreshold = static_cast<size_t>(Html2TextOptions{}.fileSize);
  // Without an expected title the field stays unset, which keeps "not asked" apart from "searched
  // and not found".
  if (title) judgement.headlineFound = FindTitleRun(document, *title, diagnostics).has_value();
  return judgement;
}

}  // namespace

std::string_view KindName(int kind) {
  switch (kind) {
    case dispatch_result::kRdf:
      return "RDF";
    case dispatch_result::kRss2:
      return "RSS 2.0";
    case dispatch_result::kAtom:
      return "Atom";
    default:
      return "other";
  }
}

InspectResult InspectDocument(std::string_view source, std::string_view document,
                              std::string_view contentType, const std::optional<std::string>& title,
                              DiagnosticsSink& diagnostics, const InspectedItemHandler& eachItem,
                              const std::function<int64_t()>& clock) {
  // Calling an empty std::function throws, so the system clock takes the place of a clock that was
  // not given.
  const FeedClock now = clock ? clock : FeedClock(CurrentTimeValue);
  InspectResult result;
  ForwardingSink items(eachItem);
  // A feed's items reach eachItem while this call runs; the result itself keeps only the kind.
  result.kind = ReadFeedDocument(source, source, document, items, now, diagnostics);
  // For a feed the result returns with no links and no article judgement, because the steps below
  // are for pages only.
  if (result.kind != dispatch_result::kOther) return result;
  // A page is judged as the dispatcher judges it: in code page 936, by the charset of its
  // Content-Type or its own declaration.
  const std::string page = PageToCodePage936(document, contentType);
  HarvestLinks(
      source, source, page,
      [&result](std::string_view linkTitle, std::string_view, std::string_view url, std::string_view) {
        // The link texts arrive as views, so they are copied into strings that the result owns and
        // that stay valid after the page text is gone.
        result.links.push_back({std::string(linkTitle), std::string(url)});
      },
      diagnostics, std::chrono::milliseconds(0));
  // The article is judged on the same converted text the links were harvested from, while the
  // title is passed on as the caller gave it, without conversion.
  result.article = JudgeArticle(page, title, now, diagnostics);
  return result;
}

}  // namespace quorlane
