// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/http_request.h"

#include <algorithm>

#include "base/ascii.h"

namespace quorlane {

CurlSlist RequestHeaders() {
  curl_slist* list = nullptr;
  std::string_view block = kRequestHeaderBlock;
  while (!block.empty()) {
    const size_t end = block.find("\r\n");
    const std::string line(block.substr(0, end));
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
    // Every request already carries its session's user agent, which the block does not replace.
    if (MatchesNoCase(line, 0, "User-Agent:")) continue;
    curl_slist* grown = curl_slist_append(list, line.c_str());
    // A failed append leaves the old list intact, so the lines gathered so far are still returned.
    if (grown == nullptr) break;
    list = grown;
  }
  return CurlSlist(list);
}

CurlSlist ConditionalRequestHeaders(const HttpValidators& validators) {
  CurlSlist list = RequestHeaders();
  const auto add = [&list](std::string_view name, const std::string& value) {
    if (value.empty()) return;
    std::string line(name);
    // A value came from a header line; control bytes could only split it into more lines.
    for (const char c : value) {
      // The cast keeps bytes from 0x80 up, which would be negative, and so dropped, where char is
      // signed.
      if (static_cast<unsigned char>(c) >= 0x20) line.push_back(c);
    }
    // Appending to a list that is not empty returns its existing head. Ownership is therefore
    // released first, or reset would free the very nodes it is given. If the append fails, the
    // list stays as it was.
    if (curl_slist* grown = curl_slist_append(list.get(), line.c_str())) {
      (void)list.release();
      list.reset(grown);
    }
  };
  add("If-None-Match: ", validators.etag);
  add("If-Modified-Since: ", validators.lastModified);
  return list;
}

namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  const size_t length = size * count;
  // A count other than length makes libcurl end the transfer with CURLE_WRITE_ERROR; that is how
  // the body cap stops a download.
  return response->TakeBody(std::string_view(data, length)) ? length : 0;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpResponse*>(user)->TakeHeaderLine(std::string_view(data, size * count));
  return size * count;
}

int StopProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const CStopSignal*>(stop)->Requested() ? 1 : 0;
}

}  // namespace

void ConfigureTransfer(CURL* handle, const TransferLimits& limits, const char* agent, curl_slist* headers) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
  // libcurl takes the low speed as bytes a second, rounded up so that the bytes stay the bound.
  const long lowSpeedSeconds = std::max<long>(1, static_cast<long>(limits.lowSpeedTime.count()));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT,
                   (limits.lowSpeedBytes + lowSpeedSeconds - 1) / lowSpeedSeconds);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, limits.caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agent);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  // Every content coding this libcurl decodes is offered; the body cap then counts decoded bytes.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  if (limits.stop != nullptr) {
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<CStopSignal*>(limits.stop));
  }
}

void CollectResponse(CURL* handle, HttpResponse& response, bool headers) {
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
  if (headers) {
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response);
  }
}

}  // namespace quorlane
