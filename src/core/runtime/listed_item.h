// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// One row of the news list as the list shows it.
struct ListedItem {
  bool unread = false;
  std::string title;  // cleaned as the list shows it
  std::string_view path;
  std::string_view published;
  std::string_view url;
};

}  // namespace quorlane
