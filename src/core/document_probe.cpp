/*
 * Examines one document and returns what was found in it. The feed reader goes first, with its
 * items collected in memory; if it recognises no feed kind, the document is taken as a web page,
 * converted to code page 936, searched for links and judged as an article. A feed result therefore
 * carries items, a page result links and a judgement.
 */
#include "core/document_probe.h"

#include <chrono>

#include "feeds/charset.h"
#include "feeds/date_finder.h"
#include "newsproc/dispatcher.h"
#include "newsproc/harvest_links.h"
#include "newsproc/html2text.h"
#include "newsproc/title_search.h"

namespace quorlane {

namespace {

// Keeps what the feed readers hand on.
class CollectingSink final : public FeedItemSink {
 public:
  void StoreFeedItem(std::string_view title, std::string_view, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override {
    // The texts are copied because the views need not outlive the call; of the description only
    // the byte count is kept.
    items.push_back(
        {std::string(title), std::string(link), std::string(publicationTime), description.size()});
  }
  std::vector<InspectedItem> items;
};

ArticleJudgement JudgeArticle(std::string_view document, const std::optional<std::string>& title,
                              const FeedClock& now, DiagnosticsSink& diagnostics) {
  ArticleJudgement judgement;
  // The clock is read once, so finding the date and judging whether it is recent use the same
  // moment.
  const TimeValue at = now();
  const DateInText date = FindDateInText(document, at);
  if (date.found) {
    judgement.date = FormatDateInText(date);
    judgement.recent = IsRecentPageDate(date, at);
  }
  std::string text;
  html2text(document, text, diagnostics);
  judgement.mainTextLength = text.size();
  // Length and threshold are reported side by side for the caller to compare; no verdict is given
  // here.
  judgement.mainTextThreshold = static_cast<size_t>(Html2TextOptions{}.fileSize);
  // Without a title no search runs and headlineFound keeps its initial value.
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
                              const std::optional<std::string>& title, const FeedClock& now,
                              DiagnosticsSink& diagnostics) {
  InspectResult result;
  CollectingSink items;
  result.kind = ReadFeedDocument(source, source, document, items, now, diagnostics);
  if (result.kind != dispatch_result::kOther) {
    // Items reach the result only for a recognised feed; anything gathered from another document
    // goes away with the local sink.
    result.items = std::move(items.items);
    return result;
  }
  // A page is judged as the dispatcher judges it: in code page 936 (here by its own declaration).
  const std::string page = PageToCodePage936(document, {});
  HarvestLinks(
      source, source, page,
      [&result](std::string_view linkTitle, std::string_view, std::string_view url, std::string_view) {
        result.links.push_back({std::string(linkTitle), std::string(url)});
      },
      diagnostics, std::chrono::milliseconds(0));
  result.article = JudgeArticle(page, title, now, diagnostics);
  return result;
}

}  // namespace quorlane
