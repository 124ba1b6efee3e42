// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_http.h"

#include <optional>
#include <stdexcept>

#include "retrieval/http_request.h"

namespace quorlane {

namespace {

// Encodes fields for queries and form bodies and sends requests over one libcurl handle that lives
// as long as its CSyncHttp. Get and Post both end in Perform, which sets the handle up anew for
// each request and reports in the SyncAnswer whether the transfer was completed. Judging the HTTP
// status is left to the caller. Since the calls share the handle, one object can run only one
// transfer at a time.
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // char may be signed; without the cast a byte above 7F would give a negative index into kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // The high half goes first: the byte C3 gives "%C3".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string FormEncode(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    out.append(PercentEncode(name)).append("=").append(PercentEncode(value));
  }
  return out;
}

CSyncHttp::CSyncHttp(TransferLimits limits) : handle_(curl_easy_init()), limits_(std::move(limits)) {
  if (!handle_) throw std::runtime_error("curl_easy_init failed");
}

SyncAnswer CSyncHttp::Get(const std::string& url, const std::vector<std::string>& headers) {
  return Perform(url, std::nullopt, headers);
}

SyncAnswer CSyncHttp::Post(const std::string& url, std::string_view body, std::string_view contentType,
                           const std::vector<std::string>& headers) {
  std::vector<std::string> all = headers;
  all.push_back("Content-Type: " + std::string(contentType));
  return Perform(url, body, all);
}

SyncAnswer CSyncHttp::Perform(const std::string& url, std::optional<std::string_view> body,
                              const std::vector<std::string>& headers) {
  CURL* handle = handle_.get();
  // Drops the options of the request before, such as a POST body that a GET must not repeat;
  // libcurl keeps its open connections through a reset.
  curl_easy_reset(handle);
  CurlSlist list;
  std::vector<std::string> lines{"Accept: application/json, text/plain"};
  lines.insert(lines.end(), headers.begin(), headers.end());
  for (const auto& header : lines) {
    curl_slist* grown = curl_slist_append(list.get(), header.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    (void)list.release();
    // The old pointer was released, not freed, because the grown list still contains its nodes.
    list.reset(grown);
  }
  ConfigureTransfer(handle, limits_, "Quorlane", list.get());
  SyncAnswer answer(limits_.bodyCap);
  CollectResponse(handle, answer.response, true);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  if (body) {
    // libcurl reads the body from the caller's memory while the transfer runs.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
  }
  const CURLcode result = curl_easy_perform(handle);
  answer.reached = result == CURLE_OK;
  if (!answer.reached) answer.failure = curl_easy_strerror(result);
  return answer;
}

}  // namespace quorlane
