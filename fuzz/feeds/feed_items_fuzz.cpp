// SPDX-License-Identifier: GPL-3.0-or-later
// The three feed readers with a sink that checks what it is handed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/diagnostics.h"
#include "feeds/atom_items.h"
#include "feeds/feed_items.h"

namespace {

// Relative Atom links are resolved against it, so a link may be that much longer.
constexpr std::string_view kAddress = "http://a/";

class CheckingSink final : public quorlane::FeedItemSink {
 public:
  explicit CheckingSink(size_t documentSize) : documentSize_(documentSize) {}
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link, std::string_view,
                     std::string_view description) override {
    if (source != "s" || title.size() > documentSize_ || link.size() > documentSize_ + kAddress.size() ||
        description.size() > documentSize_) {
      std::abort();
    }
  }

 private:
  size_t documentSize_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  CheckingSink sink(size);
  quorlane::CSilentDiagnostics silent;
  const auto now = [] { return quorlane::TimeValue{1700000000}; };
  (void)quorlane::ReadRdfItems("s", document, sink, now, silent);
  (void)quorlane::ReadRss2Items("s", document, sink, now, silent);
  (void)quorlane::ReadAtomItems("s", kAddress, document, sink, now, silent);
  return 0;
}
