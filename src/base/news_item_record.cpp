// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/news_item_record.h"

namespace quorlane {

NewsItemRecord MakeNewsItemRecord(std::string_view title, std::string_view source, std::string_view url,
                                  std::string_view publicationTime, std::string_view readFlag) {
  // Zeroes the reserved field, which nothing below sets.
  NewsItemRecord record{};
  // A 200-byte title keeps 127 bytes and the terminator.
  SetField(record.title, title);
  record.source = source;
  SetField(record.url, url);
  SetField(record.publicationTime, publicationTime);
  SetField(record.readFlag, readFlag);
  record.words[0] = 0;
  record.words[1] = 1;
  record.words[2] = 0;
  return record;
}

}  // namespace quorlane
