#include "feeds/feed_items.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "feeds/date_finder.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

enum class FeedKind { kRdf, kRss2 };

// Watches the tokens of a pass for the encoding and for whether the root is the one of kind.
class FeedKindWatch {
 public:
  explicit FeedKindWatch(FeedKind kind) : kind_(kind) {}

  // False as soon as the document is known not to be such a feed (an rss element of another
  // version); the pass ends there.
  bool Observe(const CXmlReader& reader) {
    encoding_.Observe(reader);
    if ((reader.GetFlags() & XML_END_TAG) != 0) return true;
    const std::string_view name = reader.GetName();
    if (kind_ == FeedKind::kRdf) {
      recognised_ = recognised_ || EqualsNoCase(name, "rdf:rdf");
      return true;
    }
    if (!EqualsNoCase(name, "rss")) return true;
    const uint32_t count = reader.GetAttrCount();
    for (uint32_t i = 0; i < count; ++i) {
      if (!EqualsNoCase(reader.GetAttrName(i), "version")) continue;
      recognised_ = EqualsNoCase(reader.GetAttrValue(i), "2.0");
      return recognised_;
    }
    return true;
  }
  bool Recognised() const { return recognised_; }
  XmlEncoding Encoding() const { return encoding_.Encoding(); }

 private:
  FeedKind kind_;
  EncodingWatch encoding_;
  bool recognised_ = false;
};

// Where a field's text lies in its pass's buffer.
struct TextSpan {
  size_t at = 0;
  size_t length = 0;
};

struct ItemFields {
  TextSpan title;
  TextSpan link;
  TextSpan description;
  TextSpan date;
};

struct FeedPass {
  bool recognised = false;
  XmlEncoding encoding = XmlEncoding::kUtf8;  // as the whole document declares it
  bool readInAnother = false;                 // some item was read before a declaration changed it
  std::vector<ItemFields> items;              // every complete item, in document order
  // The items' texts end to end: one buffer instead of four strings an item.
  std::string text;

  std::string_view View(TextSpan span) const { return std::string_view(text).substr(span.at, span.length); }
};

enum class ItemEnd { kComplete, kDocumentEnd, kNotThisKind };

// Reads the children of an item up to the first end tag, each seen by the watch too, their texts
// into the pass's buffer (decoded is the room for a text before its conversion). The item is
// complete only when that end tag comes before the document ends or breaks.
ItemEnd ReadItemFields(CXmlReader& reader, FeedKindWatch& watch, std::string_view dateElement,
                       XmlEncoding encoding, FeedPass& pass, std::string& decoded, ItemFields& item) {
  while (reader.NextToken()) {
    if (!watch.Observe(reader)) return ItemEnd::kNotThisKind;
    if ((reader.GetFlags() & XML_END_TAG) != 0) return ItemEnd::kComplete;
    const std::string_view name = reader.GetName();
    TextSpan* field = EqualsNoCase(name, "title")         ? &item.title
                      : EqualsNoCase(name, "link")        ? &item.link
                      : EqualsNoCase(name, "description") ? &item.description
                      : EqualsNoCase(name, dateElement)   ? &item.date
                                                          : nullptr;
    if (field == nullptr) continue;
    decoded.clear();
    reader.AppendText(decoded);
    // A repeated field leaves its earlier text unused in the buffer.
    field->at = pass.text.size();
    AppendDocumentText(pass.text, decoded, encoding);
    field->length = pass.text.size() - field->at;
  }
  return ItemEnd::kDocumentEnd;
}

// One pass that both scans the document and reads its items. Each item's texts are read in the
// encoding declared before it, or in fixed when given: a declaration that comes later and
// changes the encoding makes a second pass in the document's own encoding necessary.
FeedPass ReadFeedPass(FeedKind kind, std::string_view document, std::optional<XmlEncoding> fixed) {
  FeedPass pass;
  const std::string_view dateElement = kind == FeedKind::kRdf ? "dc:date" : "pubDate";
  CXmlSource source(document, CXmlSource::Keeping::kLent);
  CXmlReader reader(source);
  FeedKindWatch watch(kind);
  std::optional<XmlEncoding> itemEncoding;  // the one all items so far were read in
  std::string decoded;
  // Decoded and converted, the texts take no more bytes than they do in the document, so the
  // buffer never moves; room that is reserved but never written is only address space.
  pass.text.reserve(document.size());
  while (reader.NextToken()) {
    if (!watch.Observe(reader)) return pass;
    if (!IsStartTagNamed(reader, "item") || (reader.GetFlags() & XML_HAS_CHILD) == 0) continue;
    const XmlEncoding encoding = fixed.value_or(watch.Encoding());
    reader.SetEncoding(encoding);
    ItemFields item;
    const ItemEnd end = ReadItemFields(reader, watch, dateElement, encoding, pass, decoded, item);
    if (end == ItemEnd::kNotThisKind) return pass;
    if (end == ItemEnd::kDocumentEnd) break;
    pass.items.push_back(item);
    pass.readInAnother = pass.readInAnother || (itemEncoding && *itemEncoding != encoding);
    itemEncoding = encoding;
  }
  pass.recognised = watch.Recognised();
  pass.encoding = watch.Encoding();
  pass.readInAnother = pass.readInAnother || (itemEncoding && *itemEncoding != pass.encoding);
  return pass;
}

bool ReadFeedItems(FeedKind kind, std::string_view sourceKey, std::string_view document, FeedItemSink& sink,
                   const FeedClock& clock, DiagnosticsSink& diagnostics) {
  // Names are taken as written: without the text rdf:rdf anywhere no element has that name.
  if (kind == FeedKind::kRdf && FindNoCase(document, "rdf:rdf") == std::string_view::npos) return false;
  FeedPass pass = ReadFeedPass(kind, document, std::nullopt);
  if (!pass.recognised) return false;
  if (pass.readInAnother) pass = ReadFeedPass(kind, document, pass.encoding);
  // The date rules may write a line for every item.
  const DiagnosticsBatch batch(diagnostics);
  for (const ItemFields& item : pass.items) {
    const std::string_view description = pass.View(item.description);
    const std::string publicationTime =
        FeedItemPublicationTime(pass.View(item.date), description, clock, diagnostics);
    // A link written on a line of its own carries the line's white space.
    sink.StoreFeedItem(pass.View(item.title), sourceKey, TrimmedWhiteSpaceView(pass.View(item.link)),
                       publicationTime, description);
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
