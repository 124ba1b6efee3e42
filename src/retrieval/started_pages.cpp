// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/started_pages.h"

#include <algorithm>

namespace quorlane {

bool StartedPages::Contains(std::string_view url) const {
  return std::find(urls_.begin(), urls_.end(), url) != urls_.end();
}

}  // namespace quorlane
