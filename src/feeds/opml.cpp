/*
 * Turns OPML documents into channel lists and back, and picks the title out of a feed. Both
 * readers first run through the whole document for its encoding and then read the same source
 * again, so every later pass has to begin with a Restart. Their texts come out as GB bytes, which
 * the export writes unconverted.
 */
#include "feeds/opml.h"

#include "base/ascii.h"
#include "feeds/atom_items.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

// Finds every start tag named element and takes the text of the first "title" element
// read inside it, up to the first end tag; a later element's title replaces an earlier one.
// The pass ends where the document ends or breaks.
void ReadTitleInside(CXmlReader& reader, std::string_view element, XmlEncoding encoding, std::string& title) {
  while (reader.NextToken()) {
    if (!IsStartTagNamed(reader, element)) continue;
    for (;;) {
      if (!reader.NextToken()) return;
      // A leaf's end tag is consumed with its start tag, so an end tag seen here closes an element
      // with children, such as one nested ahead of the title.
      if ((reader.GetFlags() & XML_END_TAG) != 0) break;
      if (EqualsNoCase(reader.GetName(), "title")) {
        title = DocumentText(reader.GetText(), encoding);
        break;
      }
    }
  }
}

// The encoding a first pass over the whole document finds.
XmlEncoding DocumentEncoding(CXmlSource& source) {
  CXmlReader detector(source);
  return DetectXmlEncoding(detector);
}

}  // namespace

bool ReadOpmlChannels(std::string_view document, std::string& title, std::vector<OpmlChannel>& channels) {
  title.clear();
  channels.clear();
  CXmlSource source(document);
  const XmlEncoding encoding = DocumentEncoding(source);
  CXmlReader reader(source);
  // GetText and GetAttrValue turn character references into bytes of this encoding, and
  // DocumentText then converts from it, so both need the same one.
  reader.SetEncoding(encoding);
  reader.Restart();
  ReadTitleInside(reader, "head", encoding, title);
  reader.Restart();
  while (reader.NextToken()) {
    if (!IsStartTagNamed(reader, "outline")) continue;
    std::string url;
    std::string description;
    std::string text;
    std::string outlineTitle;
    const uint32_t count = reader.GetAttrCount();
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name = reader.GetAttrName(i);
      std::string* field = EqualsNoCase(name, "xmlUrl")        ? &url
                           : EqualsNoCase(name, "description") ? &description
                           : EqualsNoCase(name, "text")        ? &text
                           : EqualsNoCase(name, "title")       ? &outlineTitle
                                                               : nullptr;
      if (field != nullptr) *field = DocumentText(reader.GetAttrValue(i), encoding);
    }
    // An empty attribute counts as missing: description="" with text="News" gives News.
    std::string& name = !description.empty() ? description : !text.empty() ? text : outlineTitle;
    // Nested outlines arrive as a flat run of start tags, so a group without xmlUrl is left out
    // while its children are still listed.
    if (!url.empty() && !name.empty()) channels.push_back({std::move(name), std::move(url)});
  }
  return true;
}

bool ReadChannelTitle(std::string_view document, std::string& title) {
  title.clear();
  CXmlSource source(document);
  const XmlEncoding encoding = DocumentEncoding(source);
  CXmlReader reader(source);
  reader.SetEncoding(encoding);
  reader.Restart();
  ReadTitleInside(reader, "channel", encoding, title);
  if (title.empty()) ReadAtomTitle(document, title);
  return true;
}

std::string WriteOpmlExport(const std::vector<OpmlChannel>& channels) {
  // "Quorlane 频道组" in GB2312.
  std::string out =
      "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<opml>\r\n    <head>\r\n"
      "        <title>Quorlane \xC6\xB5\xB5\xC0\xD7\xE9</title>\r\n    </head>\r\n    <body>\r\n";
  for (const OpmlChannel& row : channels) {
    out += "        <outline type=\"rss\" description=\"";
    // Escaping byte by byte cannot split a GB character: its second byte is never one of the four
    // escaped ones.
    AppendXmlEscaped(out, row.name);
    out += "\" xmlUrl=\"";
    AppendXmlEscaped(out, row.url);
    out += "\"/>\r\n";
  }
  out += "    </body>\r\n</opml>";
  return out;
}

}  // namespace quorlane
