// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/profile.h"

namespace quorlane {

// The web search service whose form stands under every composed page. A logo without a scheme
// names one of the program's own resources; a service without a search address is none, and
// the page then has no form.
struct SearchService {
  std::string action;
  std::string home;
  std::string logo;
  std::string name;
  std::string client;
  std::string lookAndFeel;
  std::string queryField = "q";  // the name of the text input
};

// A service the settings can choose: its key in "Search"/"Service" and what the dialog shows.
struct SearchServiceChoice {
  std::string_view key;
  std::string_view caption;  // UTF-8
  SearchService service;
};

// The services to choose from, the default first, and last "none".
std::span<const SearchServiceChoice> SearchServiceChoices();

// The chosen service; an unknown key reads as the default.
SearchService ReadSearchService(const Profile& profile);

}  // namespace quorlane
