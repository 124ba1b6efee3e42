// SPDX-License-Identifier: GPL-3.0-or-later
// Main-text extraction on arbitrary bytes: it must end, and what it gives is either nothing
// or at least the 256 bytes it promises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "newsproc/html2text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  quorlane::CSilentDiagnostics sink;
  std::string text;
  const int first = quorlane::html2text(page, text, sink);
  if (!text.empty() && text.size() < 256) std::abort();
  if (first < 0 || static_cast<size_t>(first) > size) std::abort();
  if (text.size() > size) std::abort();
  return 0;
}
