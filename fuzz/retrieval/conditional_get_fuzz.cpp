// SPDX-License-Identifier: GPL-3.0-or-later
// The conditional request of a channel: an answer's header lines (the input, one per line
// feed) are read for ETag and Last-Modified, kept in the channel cache and sent back as
// If-None-Match and If-Modified-Since. Whatever the server wrote, the request gets no line
// breaks or other control bytes and no header the cache did not hold, and the cache gives the
// values back as they were stored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/locks.h"
#include "retrieval/http_request.h"
#include "retrieval/http_response.h"
#include "store/channel_cache.h"
#include "store/database.h"
#include "store/statements.h"

namespace {

using namespace quorlane;

std::vector<std::string> Lines(const curl_slist* list) {
  std::vector<std::string> lines;
  for (; list != nullptr; list = list->next) lines.emplace_back(list->data);
  return lines;
}

void CheckValue(std::string_view value) {
  if (value.find('\n') != std::string_view::npos) std::abort();
  if (!value.empty() && (value.front() == ' ' || value.front() == '\t')) std::abort();
  if (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) std::abort();
}

void CheckRequest(const std::vector<std::string>& lines, const HttpValidators& validators) {
  const std::vector<std::string> plain = Lines(RequestHeaders().get());
  if (lines.size() < plain.size() || !std::equal(plain.begin(), plain.end(), lines.begin())) std::abort();
  size_t conditional = 0;
  for (size_t i = plain.size(); i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    const bool etag = line.starts_with("If-None-Match: ") && !validators.etag.empty();
    const bool modified = line.starts_with("If-Modified-Since: ") && !validators.lastModified.empty();
    if (!etag && !modified) std::abort();
    ++conditional;
  }
  if (conditional != (validators.etag.empty() ? 0U : 1U) + (validators.lastModified.empty() ? 0U : 1U))
    std::abort();
}

// One cache in memory for the whole run; each input replaces the same row.
struct Cache {
  Cache() {
    database.Open(":memory:");
    (void)EnsureTable(CLockGuard(locks.database), database, kChannelCacheTable);
  }
  SharedLocks locks;
  Ovalith::Database database;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Cache cache;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  HttpResponse response(0);
  response.TakeHeaderLine("HTTP/1.1 200 OK\r\n");
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const size_t length = end == std::string_view::npos ? input.size() : end + 1;
    response.TakeHeaderLine(input.substr(0, length));
    input.remove_prefix(length);
  }
  const HttpValidators validators{response.HeaderValue("ETag"), response.HeaderValue("Last-Modified")};
  CheckValue(validators.etag);
  CheckValue(validators.lastModified);
  const std::vector<std::string> sent = Lines(ConditionalRequestHeaders(validators).get());
  CheckRequest(sent, validators);

  const std::string_view url = "http://a/feed.xml";
  StoreChannelCache(cache.database, cache.locks.database, url, {validators.etag, validators.lastModified, 1});
  CLockGuard guard(cache.locks.database);
  const auto row = SelectChannelCache(guard, cache.database, url);
  if (!row) std::abort();
  // A text column ends at a NUL byte, which no request could carry anyway.
  const bool nul = validators.etag.find('\0') != std::string::npos ||
                   validators.lastModified.find('\0') != std::string::npos;
  if (!nul && (row->etag != validators.etag || row->lastModified != validators.lastModified)) std::abort();
  const HttpValidators stored{row->etag, row->lastModified};
  CheckRequest(Lines(ConditionalRequestHeaders(stored).get()), stored);
  return 0;
}
