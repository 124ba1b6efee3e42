// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorlane::bench {

// The fields of one RSS item as expat gives them: entities and CDATA decoded, UTF-8.
struct ExpatItem {
  std::string title;
  std::string link;
  std::string description;
  std::string date;
};

// The yardstick item extractor: every item's title, link, description and pubDate (or dc:date),
// read with expat. False when expat finds the document malformed.
bool ReadItemsWithExpat(std::string_view document, const std::function<void(const ExpatItem&)>& each);

}  // namespace quorlane::bench
