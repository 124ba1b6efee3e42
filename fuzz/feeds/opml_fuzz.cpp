// SPDX-License-Identifier: GPL-3.0-or-later
// The channel-group and channel-title readers; every channel read has a url and a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "feeds/opml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  std::string title;
  std::vector<quorlane::OpmlChannel> channels;
  quorlane::ReadOpmlChannels(document, title, channels);
  for (const quorlane::OpmlChannel& row : channels) {
    if (row.url.empty() || row.name.empty()) std::abort();
  }
  (void)quorlane::WriteOpmlExport(channels);
  quorlane::ReadChannelTitle(document, title);
  return 0;
}
