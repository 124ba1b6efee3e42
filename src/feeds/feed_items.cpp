#include "feeds/feed_items.h"

#include <string>

#include "base/ascii.h"
#include "feeds/date_finder.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

enum class FeedKind { kRdf, kRss2 };

// Scan pass: the encoding, and whether the root is the one of kind. False in recognised
// when the document is not such a feed.
XmlEncoding ScanFeed(CXmlSource& source, FeedKind kind, bool& recognised) {
  CXmlReader reader(source);
  EncodingWatch watch;
  recognised = false;
  while (reader.NextToken()) {
    watch.Observe(reader);
    if ((reader.GetFlags() & XML_END_TAG) != 0) continue;
    const std::string_view name = reader.GetName();
    if (kind == FeedKind::kRdf) {
      recognised = recognised || EqualsNoCase(name, "rdf:rdf");
      continue;
    }
    if (!EqualsNoCase(name, "rss")) continue;
    const uint32_t count = reader.GetAttrCount();
    for (uint32_t i = 0; i < count; ++i) {
      if (!EqualsNoCase(reader.GetAttrName(i), "version")) continue;
      if (!EqualsNoCase(reader.GetAttrValue(i), "2.0")) {
        recognised = false;
        return watch.Encoding();
      }
      recognised = true;
      break;
    }
  }
  return watch.Encoding();
}

struct ItemFields {
  std::string title;
  std::string link;
  std::string description;
  std::string date;
};

// Reads the children of an item up to the first end tag; false when the document ends or
// breaks first, and the item is then not complete.
bool ReadItemFields(CXmlReader& reader, std::string_view dateElement, XmlEncoding encoding,
                    ItemFields& item) {
  while (reader.NextToken()) {
    if ((reader.GetFlags() & XML_END_TAG) != 0) return true;
    const std::string_view name = reader.GetName();
    std::string* field = EqualsNoCase(name, "title")         ? &item.title
                         : EqualsNoCase(name, "link")        ? &item.link
                         : EqualsNoCase(name, "description") ? &item.description
                         : EqualsNoCase(name, dateElement)   ? &item.date
                                                             : nullptr;
    if (field == nullptr) continue;
    *field = DocumentText(reader.GetText(), encoding);
  }
  return false;
}

bool ReadFeedItems(FeedKind kind, std::string_view sourceKey, std::string_view document, FeedItemSink& sink,
                   const FeedClock& clock, DiagnosticsSink& diagnostics) {
  CXmlSource source(document);
  bool recognised = false;
  const XmlEncoding encoding = ScanFeed(source, kind, recognised);
  if (!recognised) return false;
  const std::string_view dateElement = kind == FeedKind::kRdf ? "dc:date" : "pubDate";
  CXmlReader reader(source);
  reader.SetEncoding(encoding);
  reader.Restart();
  // The date rules may write a line for every item.
  const DiagnosticsBatch batch(diagnostics);
  while (reader.NextToken()) {
    if (!IsStartTagNamed(reader, "item") || (reader.GetFlags() & XML_HAS_CHILD) == 0) continue;
    ItemFields item;
    if (!ReadItemFields(reader, dateElement, encoding, item)) break;
    const std::string publicationTime =
        FeedItemPublicationTime(item.date, item.description, clock, diagnostics);
    // A link written on a line of its own carries the line's white space.
    sink.StoreFeedItem(item.title, sourceKey, TrimmedWhiteSpace(item.link), publicationTime,
                       item.description);
  }
  return true;
}

}  // namespace

std::string FeedItemPublicationTime(std::string_view date, std::string_view description, const FeedClock& now,
                                    DiagnosticsSink& diagnostics) {
  // A date that cannot be read counts as no date.
  if (!date.empty()) {
    std::string converted = ConvertFeedDate(date, diagnostics);
    if (!converted.empty()) return converted;
  }
  const TimeValue current = now();
  std::string nowText = FormatTimestamp(current);
  const DateInText found = FindDateInText(description, current);
  if (!found.found) return nowText;
  std::string text = FormatDateInText(found);
  // A date of this very second gives an empty time, which the store refuses.
  return text == nowText ? std::string() : text;
}

bool ReadRdfItems(std::string_view source, std::string_view document, FeedItemSink& sink,
                  const FeedClock& now, DiagnosticsSink& diagnostics) {
  return ReadFeedItems(FeedKind::kRdf, source, document, sink, now, diagnostics);
}

bool ReadRss2Items(std::string_view source, std::string_view document, FeedItemSink& sink,
                   const FeedClock& now, DiagnosticsSink& diagnostics) {
  return ReadFeedItems(FeedKind::kRss2, source, document, sink, now, diagnostics);
}

}  // namespace quorlane
