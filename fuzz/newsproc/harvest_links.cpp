// SPDX-License-Identifier: GPL-3.0-or-later
// Link harvesting on an arbitrary page; the first line is the page's URL. Every started
// download has a trimmed headline of 9 to 128 bytes and an article URL.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "first_line.h"
#include "newsproc/harvest_links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quorlane::CSilentDiagnostics quiet;
  const auto [pageUrl, page] = SplitFirstLine(data, size);
  quorlane::HarvestLinks(
      "source", pageUrl, page,
      [](std::string_view title, std::string_view source, std::string_view url, std::string_view time) {
        if (title.size() < 9 || title.size() > 128 || source != "source" || !time.empty()) std::abort();
        if (title.front() == ' ' || title.back() == ' ') std::abort();
        if (!quorlane::IsArticleLink(url)) std::abort();
      },
      quiet, std::chrono::milliseconds(0));
  return 0;
}
