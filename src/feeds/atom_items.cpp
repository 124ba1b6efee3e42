// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/atom_items.h"

#include <string>

#include "feeds/url_resolve.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

constexpr std::string_view kAtomNamespace = "http://www.w3.org/2005/Atom";

std::string AttributeOf(const CXmlReader& reader, std::string_view name) {
  const uint32_t count = reader.GetAttrCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (reader.GetAttrName(i) == name) return reader.GetAttrValue(i);
  }
  return {};
}

// The base address inside an element: its xml:base resolved against the enclosing base.
std::string BaseInside(const CXmlReader& reader, const std::string& enclosing) {
  const std::string base = AttributeOf(reader, "xml:base");
  return base.empty() ? enclosing : ResolveUrl(enclosing, base);
}

bool IsSelfClosing(std::string_view token) {
  if (!token.ends_with('>')) return false;
  token.remove_suffix(1);
  while (!token.empty() && static_cast<unsigned char>(token.back()) <= 0x20) token.remove_suffix(1);
  return token.ends_with('/');
}

// What an element with children of its own holds (an xhtml title, summary or content): the
// text of its descendants and their markup as far as the reader keeps it (text after an inner
// end tag belongs to no token and is lost).
struct Nested {
  std::string text;
  std::string markup;
};

// Reads the descendants of the current start tag up to its end tag; false when the document
// ends or breaks first.
bool ReadNested(CXmlReader& reader, Nested& nested) {
  int depth = 0;
  while (reader.NextToken()) {
    const std::string name(reader.GetName());
    if ((reader.GetFlags() & XML_END_TAG) != 0) {
      if (depth == 0) return true;
      --depth;
      nested.markup += "</" + name + ">";
      continue;
    }
    const std::string_view token = reader.Token();
    nested.text += reader.GetText();
    // The token holds the name, a space, the byte that ended the name and the rest as written.
    nested.markup += "<" + name;
    nested.markup += token.substr(name.size() + 1);
    if ((reader.GetFlags() & XML_HAS_CHILD) != 0) {
      ++depth;
    } else if (!IsSelfClosing(token)) {
      nested.markup += "</" + name + ">";
    }
  }
  return false;
}

// The content of the current child: its text, or for one with children their text (for a
// title) or markup; false when the document ends or breaks inside it.
bool ReadChild(CXmlReader& reader, bool asText, std::string& content) {
  if ((reader.GetFlags() & XML_HAS_CHILD) == 0) {
    content = reader.GetText();
    return true;
  }
  Nested nested;
  if (!ReadNested(reader, nested)) return false;
  content = asText ? std::move(nested.text) : std::move(nested.markup);
  return true;
}

struct EntryFields {
  std::string title;
  std::string link;
  std::string published;
  std::string updated;
  std::string summary;
  std::string content;
};

// Reads the children of an entry up to its end tag; false when the document ends or breaks
// first, and the entry is then not complete.
bool ReadEntry(CXmlReader& reader, const std::string& base, EntryFields& entry) {
  while (reader.NextToken()) {
    if ((reader.GetFlags() & XML_END_TAG) != 0) return true;
    const std::string name(reader.GetName());
    if (name == "link" && entry.link.empty()) {
      const std::string rel = AttributeOf(reader, "rel");
      const std::string href = AttributeOf(reader, "href");
      if ((rel.empty() || rel == "alternate") && !href.empty())
        entry.link = ResolveUrl(BaseInside(reader, base), href);
    }
    std::string* field = name == "title"       ? &entry.title
                         : name == "published" ? &entry.published
                         : name == "updated"   ? &entry.updated
                         : name == "summary"   ? &entry.summary
                         : name == "content"   ? &entry.content
                                               : nullptr;
    std::string content;
    if (!ReadChild(reader, name == "title", content)) return false;
    if (field != nullptr) *field = std::move(content);
  }
  return false;
}

struct FeedScan {
  bool recognised = false;
  XmlEncoding encoding = XmlEncoding::kUtf8;
};

FeedScan ScanAtomFeed(CXmlSource& source) {
  CXmlReader reader(source);
  CEncodingWatch watch;
  FeedScan scan;
  while (reader.NextToken()) {
    watch.Observe(reader);
    scan.recognised = scan.recognised || IsAtomRoot(reader);
  }
  scan.encoding = watch.Encoding();
  return scan;
}

// A document scanned for an Atom root, with a reader set to its encoding at its start.
struct AtomDocument {
  explicit AtomDocument(std::string_view document) : text(document), scan(ScanAtomFeed(text)), reader(text) {
    reader.SetEncoding(scan.encoding);
    reader.Restart();
  }

  CXmlSource text;
  FeedScan scan;
  CXmlReader reader;
};

}  // namespace

bool IsAtomRoot(const CXmlReader& reader) {
  return IsStartTagNamed(reader, "feed") && AttributeOf(reader, "xmlns") == kAtomNamespace;
}

bool ReadAtomItems(std::string_view source, std::string_view address, std::string_view document,
                   FeedItemSink& sink, const FeedClock& now, DiagnosticsSink& diagnostics) {
  AtomDocument atom(document);
  if (!atom.scan.recognised) return false;
  CXmlReader& reader = atom.reader;
  const XmlEncoding encoding = atom.scan.encoding;
  std::string feedBase(address);
  // The date rules may write a line for every entry.
  const CDiagnosticsBatch batch(diagnostics);
  while (reader.NextToken()) {
    if (IsAtomRoot(reader)) feedBase = BaseInside(reader, std::string(address));
    if (!IsStartTagNamed(reader, "entry") || (reader.GetFlags() & XML_HAS_CHILD) == 0) continue;
    EntryFields entry;
    if (!ReadEntry(reader, BaseInside(reader, feedBase), entry)) break;
    const std::string description =
        DocumentText(entry.summary.empty() ? entry.content : entry.summary, encoding);
    const std::string date = entry.published.empty() ? entry.updated : entry.published;
    const std::string publicationTime = FeedItemPublicationTime(date, description, now, diagnostics);
    sink.StoreFeedItem(DocumentText(entry.title, encoding), source, DocumentText(entry.link, encoding),
                       publicationTime, description);
  }
  return true;
}

bool ReadAtomTitle(std::string_view document, std::string& title) {
  title.clear();
  AtomDocument atom(document);
  if (!atom.scan.recognised) return false;
  CXmlReader& reader = atom.reader;
  const XmlEncoding encoding = atom.scan.encoding;
  while (reader.NextToken() && !IsAtomRoot(reader)) {
  }
  // The feed's own title is a child of the root; entries and other elements are read whole.
  while (reader.NextToken() && (reader.GetFlags() & XML_END_TAG) == 0) {
    const bool isTitle = reader.GetName() == "title";
    std::string content;
    if (!ReadChild(reader, true, content)) break;
    if (isTitle) {
      title = DocumentText(content, encoding);
      break;
    }
  }
  return true;
}

}  // namespace quorlane
