// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/opml.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/ascii.h"
#include "base/codepage.h"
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

// The cells of GB2312, row by row (from row 1, 0xA1A1, to row 87, 0xF7FE); code page 936 fills the
// empty cells of rows 1 to 9 and 55 with characters of its own, which a reader of GB2312 refuses.
struct CellRun {
  uint16_t first;
  uint16_t last;
};
constexpr CellRun kGb2312Cells[] = {
    {0xA1A1, 0xA1FE}, {0xA2B1, 0xA2E2}, {0xA2E5, 0xA2EE}, {0xA2F1, 0xA2FC},
    {0xA3A1, 0xA3FE}, {0xA4A1, 0xA4F3}, {0xA5A1, 0xA5F6}, {0xA6A1, 0xA6B8},
    {0xA6C1, 0xA6D8}, {0xA7A1, 0xA7C1}, {0xA7D1, 0xA7F1}, {0xA8A1, 0xA8BA},
    {0xA8C5, 0xA8E9}, {0xA9A4, 0xA9EF}, {0xB0A1, 0xD7F9}, {0xD8A1, 0xF7FE},
};

bool IsGb2312Code(uint16_t code) {
  const unsigned trail = code & 0xFFu;
  return trail >= 0xA1 && trail <= 0xFE &&
         std::any_of(std::begin(kGb2312Cells), std::end(kGb2312Cells),
                     [&](CellRun run) { return code >= run.first && code <= run.last; });
}

// Appends a value as GB2312 bytes with the entities the reader decodes; a character outside
// GB2312 (and a byte that is no character) becomes a character reference, as its bytes would
// make a reader of GB2312 refuse the whole file.
void AppendGb2312Value(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      AppendXmlEscaped(out, text.substr(i, 1));
      continue;
    }
    const bool pair = lead != 0x80 && lead != 0xFF && i + 1 < text.size();
    const auto code =
        static_cast<uint16_t>(pair ? lead << 8 | static_cast<unsigned char>(text[i + 1]) : lead);
    if (pair && IsGb2312Code(code)) {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    int32_t codePoint = GbCodeToUnicode(code);
    if (pair && codePoint >= 0) ++i;
    if (codePoint < 0) codePoint = 0xFFFD;
    out += "&#" + std::to_string(codePoint) + ";";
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
  reader.SetEncoding(encoding);
  reader.Restart();
  ReadTitleInside(reader, "head", encoding, title);
  reader.Restart();
  // Whether each open outline that holds others is a folder; the depth of the open folders and
  // the names of the outermost of them.
  std::vector<bool> open;
  size_t depth = 0;
  std::vector<std::string> folders;
  while (reader.NextToken()) {
    if ((reader.GetFlags() & XML_END_TAG) != 0) {
      if (!open.empty() && reader.GetName() == "outline") {
        if (open.back() && depth-- <= kOutermostFoldersKept) folders.pop_back();
        open.pop_back();
      }
      continue;
    }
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
    if ((reader.GetFlags() & XML_HAS_CHILD) != 0) {
      open.push_back(url.empty());
      if (url.empty() && ++depth <= kOutermostFoldersKept)
        folders.push_back(!text.empty() ? text : outlineTitle);
    }
    // Other readers keep a channel's own description beside the name they show in text.
    std::string& name = !text.empty() ? text : !outlineTitle.empty() ? outlineTitle : description;
    if (!url.empty() && !name.empty()) channels.push_back({std::move(name), std::move(url), folders});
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
    // Other readers show text or title, and OPML 2.0 requires text.
    out += "        <outline type=\"rss\" text=\"";
    AppendGb2312Value(out, row.name);
    out += "\" title=\"";
    AppendGb2312Value(out, row.name);
    out += "\" description=\"";
    AppendGb2312Value(out, row.name);
    out += "\" xmlUrl=\"";
    AppendGb2312Value(out, row.url);
    out += "\"/>\r\n";
  }
  out += "    </body>\r\n</opml>";
  return out;
}

}  // namespace quorlane
