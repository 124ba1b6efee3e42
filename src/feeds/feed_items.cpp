// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/feed_items.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "feeds/date_finder.h"
#include "feeds/url_resolve.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

enum class FeedKind { kRdf, kRss2 };

// The versions of the rss element that the RSS reader takes: 0.91 to 0.94 have the items of 2.0.
bool IsReadRssVersion(std::string_view version) {
  for (const std::string_view read : {"2.0", "0.91", "0.92", "0.93", "0.94"}) {
    if (EqualsNoCase(version, read)) return true;
  }
  return false;
}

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
      recognised_ = IsReadRssVersion(reader.GetAttrValue(i));
      return recognised_;
    }
    return true;
  }
  bool Recognised() const { return recognised_; }
  XmlEncoding Encoding() const { return encoding_.Encoding(); }

 private:
  FeedKind kind_;
  CEncodingWatch encoding_;
  bool recognised_ = false;
};

// The base address of the open elements: the document's own address, and inside an element with
// an xml:base attribute that attribute resolved against the base around it.
class BaseWatch {
 public:
  explicit BaseWatch(std::string_view address) : address_(address) {}

  void Observe(const CXmlReader& reader, XmlEncoding encoding) {
    if ((reader.GetFlags() & XML_END_TAG) != 0) {
      if (!bases_.empty() && bases_.back().depth == depth_) bases_.pop_back();
      --depth_;
    } else if ((reader.GetFlags() & XML_HAS_CHILD) != 0) {
      ++depth_;
      std::string own = OwnBase(reader, encoding);
      if (!own.empty()) bases_.push_back({depth_, std::move(own)});
    }
  }
  // Resolves a reference inside the current start tag, which the watch has observed.
  std::string Resolve(const CXmlReader& reader, XmlEncoding encoding, std::string_view reference) const {
    const std::string own =
        (reader.GetFlags() & XML_HAS_CHILD) == 0 ? OwnBase(reader, encoding) : std::string();
    return ResolveUrl(own.empty() ? Current() : own, reference);
  }

 private:
  struct Base {
    int depth = 0;
    std::string address;
  };
  const std::string& Current() const { return bases_.empty() ? address_ : bases_.back().address; }
  // The element's xml:base resolved against the base around it; empty when it has none.
  std::string OwnBase(const CXmlReader& reader, XmlEncoding encoding) const {
    // Few tags carry one; looking for its name first spares reading the attributes of the rest.
    if (reader.Token().find("xml:base") == std::string_view::npos) return {};
    const uint32_t count = reader.GetAttrCount();
    for (uint32_t i = 0; i < count; ++i) {
      if (reader.GetAttrName(i) != "xml:base") continue;
      const std::string base = TrimmedWhiteSpace(DocumentText(reader.GetAttrValue(i), encoding));
      return base.empty() ? std::string() : ResolveUrl(Current(), base);
    }
    return {};
  }

  std::string address_;
  int depth_ = 0;  // elements with children that are open
  std::vector<Base> bases_;
};

// What a pass watches in every token it reads.
struct PassWatch {
  FeedKindWatch kind;
  BaseWatch bases;

  // False where the document is known not to be the feed of its kind.
  bool Observe(const CXmlReader& reader, XmlEncoding encoding) {
    bases.Observe(reader, encoding);
    return kind.Observe(reader);
  }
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

// Trims the link just read, the last text in the pass's buffer (a link written on a line of its own
// carries the line's white space), and resolves a relative one against its base.
void FinishLink(const CXmlReader& reader, const BaseWatch& bases, XmlEncoding encoding, FeedPass& pass,
                TextSpan& link) {
  const std::string_view text = pass.View(link);
  const std::string_view written = TrimmedWhiteSpaceView(text);
  if (written.empty()) {
    link.length = 0;
  } else if (IsAbsoluteUrl(written)) {
    link.at += static_cast<size_t>(written.data() - text.data());
    link.length = written.size();
  } else {
    const std::string resolved = bases.Resolve(reader, encoding, written);
    pass.text.resize(link.at);
    pass.text += resolved;
    link.length = resolved.size();
  }
}

// Reads the children of an item up to the first end tag, each seen by the watch too, their texts
// into the pass's buffer (decoded is the room for a text before its conversion); the link is
// resolved against its base. The item is complete only when that end tag comes before the
// document ends or breaks.
ItemEnd ReadItemFields(CXmlReader& reader, PassWatch& watch, std::string_view dateElement,
                       XmlEncoding encoding, FeedPass& pass, std::string& decoded, ItemFields& item) {
  while (reader.NextToken()) {
    if (!watch.Observe(reader, encoding)) return ItemEnd::kNotThisKind;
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
    if (field == &item.link) FinishLink(reader, watch.bases, encoding, pass, *field);
  }
  return ItemEnd::kDocumentEnd;
}

// One pass that both scans the document and reads its items. Each item's texts are read in the
// encoding declared before it, or in fixed when given: a declaration that comes later and
// changes the encoding makes a second pass in the document's own encoding necessary.
FeedPass ReadFeedPass(FeedKind kind, std::string_view address, std::string_view document,
                      std::optional<XmlEncoding> fixed) {
  FeedPass pass;
  const std::string_view dateElement = kind == FeedKind::kRdf ? "dc:date" : "pubDate";
  CXmlSource source(document, CXmlSource::Keeping::kLent);
  CXmlReader reader(source);
  PassWatch watch{FeedKindWatch(kind), BaseWatch(address)};
  std::optional<XmlEncoding> itemEncoding;  // the one all items so far were read in
  std::string decoded;
  // Decoded and converted, the texts take no more bytes than they do in the document, so the
  // buffer moves only for links made longer by their base and for characters kept as references;
  // room that is reserved but never written is only address space.
  pass.text.reserve(document.size());
  while (reader.NextToken()) {
    const XmlEncoding encoding = fixed.value_or(watch.kind.Encoding());
    if (!watch.Observe(reader, encoding)) return pass;
    if (!IsStartTagNamed(reader, "item") || (reader.GetFlags() & XML_HAS_CHILD) == 0) continue;
    reader.SetEncoding(encoding);
    ItemFields item;
    const ItemEnd end = ReadItemFields(reader, watch, dateElement, encoding, pass, decoded, item);
    if (end == ItemEnd::kNotThisKind) return pass;
    if (end == ItemEnd::kDocumentEnd) break;
    pass.items.push_back(item);
    pass.readInAnother = pass.readInAnother || (itemEncoding && *itemEncoding != encoding);
    itemEncoding = encoding;
  }
  pass.recognised = watch.kind.Recognised();
  pass.encoding = watch.kind.Encoding();
  pass.readInAnother = pass.readInAnother || (itemEncoding && *itemEncoding != pass.encoding);
  return pass;
}

bool ReadFeedItems(FeedKind kind, std::string_view sourceKey, std::string_view document, FeedItemSink& sink,
                   const FeedClock& clock, DiagnosticsSink& diagnostics) {
  // Names are taken as written: without the text rdf:rdf anywhere no element has that name.
  if (kind == FeedKind::kRdf && FindNoCase(document, "rdf:rdf") == std::string_view::npos) return false;
  // The channel key is the channel's address, against which relative links are resolved.
  FeedPass pass = ReadFeedPass(kind, sourceKey, document, std::nullopt);
  if (!pass.recognised) return false;
  if (pass.readInAnother) pass = ReadFeedPass(kind, sourceKey, document, pass.encoding);
  // The date rules may write a line for every item.
  const CDiagnosticsBatch batch(diagnostics);
  for (const ItemFields& item : pass.items) {
    const std::string_view description = pass.View(item.description);
    const std::string publicationTime =
        FeedItemPublicationTime(pass.View(item.date), description, clock, diagnostics);
    sink.StoreFeedItem(pass.View(item.title), sourceKey, pass.View(item.link), publicationTime, description);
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
