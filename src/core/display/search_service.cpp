// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/search_service.h"

#include <vector>

#include "base/codepage.h"
#include "base/settings.h"

namespace quorlane {

// The list is built on the first call and never changed afterwards, so the returned span stays
// valid. Google keeps the default query field "q", Baidu names "wd", and "none" has an empty
// service, whose missing action leaves a composed page without a form.
std::span<const SearchServiceChoice> SearchServiceChoices() {
  // The services' texts go into GB2312 pages.
  static const std::vector<SearchServiceChoice> choices = {
      {"google",
       "Google",
       {"http://www.google.com/custom", "http://www.google.com/", "search-google.svg", "Google", "",
        "GALT:#008000;GL:1;DIV:#336699;VLC:663399;AH:center;BGC:FFFFFF;LBGC:336699;ALC:0000FF;LC:0000FF;"
        "T:000000;GFNT:0000FF;GIMP:0000FF;FORID:1;"}},
      {"baidu",
       "百度",
       {"https://www.baidu.com/s", "https://www.baidu.com/", "search-baidu.svg", Utf8ToGb("百度"), "", "",
        "wd"}},
      {"none", "不显示搜索栏", {}},
  };
  return choices;
}

SearchService ReadSearchService(const Profile& profile) {
  const std::string key = ReadSetting(profile, settings::SearchServiceKey());
  const std::span<const SearchServiceChoice> choices = SearchServiceChoices();
  // Keys are compared byte for byte, so "Baidu" does not match "baidu" and yields the first entry.
  for (const SearchServiceChoice& choice : choices) {
    if (choice.key == key) return choice.service;
  }
  return choices.front().service;
}

}  // namespace quorlane
