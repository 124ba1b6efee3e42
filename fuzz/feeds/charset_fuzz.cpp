// SPDX-License-Identifier: GPL-3.0-or-later
// The charset conversions of pages and feeds: the first line is the answer's Content-Type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "feeds/charset.h"
#include "first_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [contentType, document] = SplitFirstLine(data, size);
  const std::string page = quorlane::PageToCodePage936(document, contentType);
  // A byte gives at most a few characters, each at most a reference of ten bytes.
  if (page.size() > document.size() * 20 + 64) std::abort();
  (void)quorlane::FeedConvertedToUtf8(document);
  return 0;
}
