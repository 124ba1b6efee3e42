// SPDX-License-Identifier: GPL-3.0-or-later
#include "expat_items.h"

#include <expat.h>

#include <climits>
#include <cstring>

namespace quorlane::bench {

namespace {

// Carries the state that the three expat callbacks share during one parse. A start tag opens an
// item or picks the field to fill, text is appended to that field, and the end tag of the item
// hands the finished item to the caller's function. Elements outside an item are ignored.
struct Extraction {
  const std::function<void(const ExpatItem&)>* each = nullptr;
  ExpatItem item;
  std::string* field = nullptr;  // the item field whose text is being read
  bool inItem = false;
  int depthInItem = 0;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
  auto& x = *static_cast<Extraction*>(data);
  if (!x.inItem) {
    if (std::strcmp(name, "item") == 0) {
      x.inItem = true;
      x.depthInItem = 0;
      x.item = ExpatItem{};
    }
    return;
  }
  ++x.depthInItem;
  // Only direct children of the item choose a field; a title nested deeper does not.
  if (x.depthInItem != 1) return;
  x.field = std::strcmp(name, "title") == 0                                          ? &x.item.title
            : std::strcmp(name, "link") == 0                                         ? &x.item.link
            : std::strcmp(name, "description") == 0                                  ? &x.item.description
            : std::strcmp(name, "pubDate") == 0 || std::strcmp(name, "dc:date") == 0 ? &x.item.date
                                                                                     : nullptr;
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
  auto& x = *static_cast<Extraction*>(data);
  if (!x.inItem) return;
  x.field = nullptr;
  // With a title inside an item the depth goes 0, 1, then back to 0 at the title's end; the item's
  // own end finds 0 and falls through.
  if (x.depthInItem-- > 0) return;
  x.inItem = false;
  (*x.each)(x.item);
}

// Expat may deliver one text in several pieces, so each is appended.
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& x = *static_cast<Extraction*>(data);
  if (x.field != nullptr) x.field->append(text, static_cast<size_t>(length));
}

}  // namespace

bool ReadItemsWithExpat(std::string_view document, const std::function<void(const ExpatItem&)>& each) {
  // XML_Parse takes the length as an int.
  if (document.size() > INT_MAX) return false;
  Extraction extraction;
  extraction.each = &each;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &extraction);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  // Items completed before an error have already been handed on when this turns out false.
  const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

}  // namespace quorlane::bench
