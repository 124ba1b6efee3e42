// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the benchmark feed (20 MB unless told) for the whole-process comparisons.
// usage: feed_write FILE [MEGABYTES]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "feed_document.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: feed_write FILE [MEGABYTES]\n", stderr);
    return 2;
  }
  const size_t bytes = argc == 3 ? std::strtoul(argv[2], nullptr, 10) << 20 : quorlane::bench::kFeedBytes;
  const std::string feed = quorlane::bench::GeneratedFeed(bytes);
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool ok = file != nullptr && std::fwrite(feed.data(), 1, feed.size(), file) == feed.size();
  if (file == nullptr || std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
