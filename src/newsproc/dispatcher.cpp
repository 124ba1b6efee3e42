// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/dispatcher.h"

#include <ctime>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "feeds/charset.h"
#include "feeds/date_finder.h"
#include "newsproc/html2text.h"

namespace quorlane {

namespace {

// Seconds since the epoch of a local date and time; -1 when it cannot be converted.
TimeValue LocalTimeOf(const DateInText& date) {
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so March 2008 goes in as 108 and 2.
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_hour = date.hour;
  fields.tm_min = date.minute;
  fields.tm_sec = date.second;
  // A negative flag lets mktime work out whether daylight saving time applies on that date; 0
  // would put summer times an hour off.
  fields.tm_isdst = -1;
  return static_cast<TimeValue>(std::mktime(&fields));
}

constexpr int64_t kDay = 86400;
constexpr size_t kLongestPublicationTime = 31;

}  // namespace

// The division drops the part day: an age of 172799 seconds gives 1 and passes, 172800 gives 2 and
// fails.
bool IsRecentPageDate(const DateInText& date, TimeValue now) {
  // A missing date takes the same -1 as a failed conversion, so the one test below turns both
  // down.
  const TimeValue when = date.found ? LocalTimeOf(date) : -1;
  return when >= 0 && (now - when) / kDay < 2;
}

bool LooksLikeFeed(std::string_view document) {
  constexpr size_t kNone = std::string_view::npos;
  if (FindNoCase(document, "?xml") != kNone || FindNoCase(document, "<rdf:rdf") != kNone ||
      FindNoCase(document, "<feed") != kNone) {
    return true;
  }
  // An rss root whatever its attributes and their order; the reader checks the version.
  for (size_t at = FindNoCase(document, "<rss"); at != kNone; at = FindNoCase(document, "<rss", at + 1)) {
    // "<rss version" passes, while "<rssfeed" does not. The cast keeps bytes from 0x80 up from
    // comparing as negative where char is signed.
    if (at + 4 < document.size() && static_cast<unsigned char>(document[at + 4]) <= 0x20) return true;
  }
  return false;
}

int ReadFeedDocument(std::string_view source, std::string_view address, std::string_view document,
                     FeedItemSink& sink, const FeedClock& now, DiagnosticsSink& diagnostics,
                     const Utf8Rewrite& rewrite) {
  // Owns the bytes that feed views after a conversion, so it has to outlive the reader calls
  // below.
  const std::optional<std::string> converted = FeedConvertedToUtf8(document, rewrite);
  const std::string_view feed = converted ? std::string_view(*converted) : document;
  if (!LooksLikeFeed(feed)) return dispatch_result::kOther;
  if (ReadRdfItems(source, feed, sink, now, diagnostics)) return dispatch_result::kRdf;
  if (ReadRss2Items(source, feed, sink, now, diagnostics)) return dispatch_result::kRss2;
  if (ReadAtomItems(source, address, feed, sink, now, diagnostics)) return dispatch_result::kAtom;
  return dispatch_result::kOther;
}

int CDocumentDispatcher::DispatchDocument(std::string_view title, std::string_view source,
                                          std::string_view url, std::string_view publicationTime,
                                          std::string_view document, std::string_view contentType) {
  // Calling an empty std::function throws, so a context without rewriteFor gets an empty rewrite.
  const Utf8Rewrite rewrite = context_.rewriteFor ? context_.rewriteFor(source) : Utf8Rewrite();
  // A feed is never searched for links and never stored as a page.
  if (const int kind = ReadFeedDocument(source, url, document, context_.store, context_.now,
                                        context_.diagnostics, rewrite);
      kind != dispatch_result::kOther) {
    return kind;
  }
  // Every page is read in code page 936 from here on.
  const std::string converted = PageToCodePage936(document, contentType, rewrite);
  // From here document views converted, which must stay alive and unchanged until the links are
  // harvested.
  document = converted;
  std::string published(publicationTime.substr(0, kLongestPublicationTime));
  // A publication time handed in by the caller settles this without searching the page for a date.
  bool article = !published.empty();
  if (!article) {
    const TimeValue now = context_.now();
    const DateInText date = FindDateInText(document, now);
    if (IsRecentPageDate(date, now)) {
      published = FormatDateInText(date);
      article = true;
    }
  }
  if (article) {
    std::string text;
    html2text(document, text, context_.diagnostics);
    // A page dated only by its own text needs main text to be stored; one that came with a
    // publication time is stored even without it.
    if (!text.empty() || !publicationTime.empty()) {
      context_.store.StoreNewsItem(false, title, source, url, published, document);
    }
  }
  // Harvested jobs carry their headline as title, so their pages stop here and harvesting stays
  // one level deep. A channel page with a recent date can be both stored and harvested.
  if (title.empty()) HarvestLinks(source, url, document, context_.startDownload, context_.diagnostics);
  return dispatch_result::kOther;
}

}  // namespace quorlane
