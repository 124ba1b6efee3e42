// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quorlane {

// The register of fetched pages as the download side asks it; the news layer implements it.
class PageRegister {
 public:
  virtual ~PageRegister() = default;
  virtual bool IsPageRecorded(std::string_view url, std::string_view source) = 0;
};

}  // namespace quorlane
