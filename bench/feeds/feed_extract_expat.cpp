// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-process yardstick of `quorlane-cli inspect FILE`: reads the feed file, extracts every
// item's fields with expat and prints one line per item (title, link, date, description length).
// usage: feed_extract_expat FILE
#include <cstdio>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/whole_file.h"
#include "expat_items.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: feed_extract_expat FILE\n", stderr);
    return 2;
  }
  std::string document;
  if (!quorlane::ReadWholeFile(argv[1], document)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::string line;
  const bool ok =
      quorlane::bench::ReadItemsWithExpat(document, [&line](const quorlane::bench::ExpatItem& item) {
        line = item.title + "\t" + quorlane::TrimmedWhiteSpace(item.link) + "\t" + item.date + "\t" +
               std::to_string(item.description.size()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
      });
  if (!ok) {
    std::fputs("not well-formed\n", stderr);
    return 1;
  }
  return 0;
}
