// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/transfer_limits.h"
#include "retrieval/curl_handles.h"
#include "retrieval/http_response.h"

namespace quorlane {

// What one request to a feed server brought: the answer, or why none came.
struct SyncAnswer {
  explicit SyncAnswer(size_t cap) : response(cap) {}

  bool reached = false;  // the server answered and the whole body was read
  std::string failure;   // libcurl's text when it did not
  HttpResponse response;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=x%20y": fields percent-encoded for a query or a form body.
std::string FormEncode(const FormFields& fields);
std::string PercentEncode(std::string_view text);

// The HTTP side of a sync client: one libcurl handle, so that a sync's many requests to one
// server share their connection.
class CSyncHttp {
 public:
  explicit CSyncHttp(TransferLimits limits);

  // headers: whole lines ("Authorization: ...").
  [[nodiscard]] SyncAnswer Get(const std::string& url, const std::vector<std::string>& headers);
  [[nodiscard]] SyncAnswer Post(const std::string& url, std::string_view body, std::string_view contentType,
                                const std::vector<std::string>& headers);

 private:
  SyncAnswer Perform(const std::string& url, std::optional<std::string_view> body,
                     const std::vector<std::string>& headers);

  CurlLibrary library_;
  CurlEasy handle_;
  TransferLimits limits_;
};

}  // namespace quorlane
