// SPDX-License-Identifier: GPL-3.0-or-later
// The Atom reader alone; the first line is the document's address, against which links and
// xml:base values are resolved. Items and title agree on what is an Atom feed, and a second
// reading hands over the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "feeds/atom_items.h"
#include "first_line.h"

namespace {

class CollectingSink final : public quorlane::FeedItemSink {
 public:
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                     std::string_view time, std::string_view description) override {
    if (source != "s") std::abort();
    items.push_back(std::string(title) + '\0' + std::string(link) + '\0' + std::string(time) + '\0' +
                    std::string(description));
  }
  std::vector<std::string> items;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [address, document] = SplitFirstLine(data, size);
  quorlane::CSilentDiagnostics silent;
  const auto now = [] { return quorlane::TimeValue{1700000000}; };
  CollectingSink first;
  CollectingSink second;
  const bool atom = quorlane::ReadAtomItems("s", address, document, first, now, silent);
  if (!atom && !first.items.empty()) std::abort();
  if (quorlane::ReadAtomItems("s", address, document, second, now, silent) != atom) std::abort();
  if (second.items != first.items) std::abort();
  std::string title;
  if (quorlane::ReadAtomTitle(document, title) != atom) std::abort();
  if (!atom && !title.empty()) std::abort();
  if (title.size() > document.size()) std::abort();
  return 0;
}
