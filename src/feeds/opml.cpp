#include "feeds/opml.h"

#include "base/ascii.h"
#include "feeds/atom_items.h"
#include "feeds/codepage.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

std::string Convert(std::string_view text, bool utf8) { return utf8 ? Utf8ToGb(text) : std::string(text); }

// Finds every start tag named element and takes the text of the first "title" element
// read inside it, up to the first end tag; a later element's title replaces an earlier one.
void ReadTitleInside(CXmlReader& reader, std::string_view element, bool utf8, std::string& title) {
  while (reader.NextToken()) {
    if (!IsStartTagNamed(reader, element)) continue;
    while (reader.NextToken()) {
      if ((reader.GetFlags() & XML_END_TAG) != 0) break;
      if (EqualsNoCase(Convert(reader.GetName(), utf8), "title")) {
        title = Convert(reader.GetText(), utf8);
        break;
      }
    }
  }
}

// The encoding a first pass over the whole document finds.
bool IsUtf8Document(CXmlSource& source) {
  CXmlReader detector(source);
  return DetectXmlEncoding(detector) == XmlEncoding::kUtf8;
}

}  // namespace

bool ReadOpmlChannels(std::string_view document, std::string& title, std::vector<OpmlChannel>& channels) {
  title.clear();
  channels.clear();
  CXmlSource source(document);
  const bool utf8 = IsUtf8Document(source);
  CXmlReader reader(source);
  reader.Restart();
  ReadTitleInside(reader, "head", utf8, title);
  reader.Restart();
  while (reader.NextToken()) {
    if (!IsStartTagNamed(reader, "outline")) continue;
    std::string url;
    std::string description;
    std::string text;
    std::string outlineTitle;
    const uint32_t count = reader.GetAttrCount();
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name = Convert(reader.GetAttrName(i), utf8);
      std::string* field = EqualsNoCase(name, "xmlUrl")        ? &url
                           : EqualsNoCase(name, "description") ? &description
                           : EqualsNoCase(name, "text")        ? &text
                           : EqualsNoCase(name, "title")       ? &outlineTitle
                                                               : nullptr;
      if (field != nullptr) *field = Convert(reader.GetAttrValue(i), utf8);
    }
    std::string& name = !description.empty() ? description : !text.empty() ? text : outlineTitle;
    if (!url.empty() && !name.empty()) channels.push_back({std::move(name), std::move(url)});
  }
  return true;
}

bool ReadChannelTitle(std::string_view document, std::string& title) {
  title.clear();
  CXmlSource source(document);
  const bool utf8 = IsUtf8Document(source);
  CXmlReader reader(source);
  reader.Restart();
  ReadTitleInside(reader, "channel", utf8, title);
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
    AppendXmlEscaped(out, row.name);
    out += "\" xmlUrl=\"";
    AppendXmlEscaped(out, row.url);
    out += "\"/>\r\n";
  }
  out += "    </body>\r\n</opml>";
  return out;
}

}  // namespace quorlane
