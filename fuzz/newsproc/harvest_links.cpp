// Link harvesting on an arbitrary page; the first line is the page's URL. Every started
// download has a trimmed headline of at most 128 bytes and an article URL.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "newsproc/harvest_links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view pageUrl = input.substr(0, newline);
  const std::string_view page =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  quorlane::HarvestLinks(
      "source", pageUrl, page,
      [](std::string_view title, std::string_view source, std::string_view url, std::string_view time) {
        if (title.size() > 128 || source != "source" || !time.empty()) std::abort();
        if (!title.empty() && (title.front() == ' ' || title.back() == ' ')) std::abort();
        if (!quorlane::IsArticleLink(url)) std::abort();
      },
      std::chrono::milliseconds(0));
  return 0;
}
