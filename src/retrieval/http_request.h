// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "base/transfer_limits.h"
#include "retrieval/curl_handles.h"
#include "retrieval/http_response.h"

namespace quorlane {

// The request header block of every request; a header that the request already has (the
// session's user agent) is not added a second time.
inline constexpr std::string_view kRequestHeaderBlock = "Accept: text/*\r\nUser-Agent: Quorlane\r\n";
CurlSlist RequestHeaders();

// The validators of an answer, which a conditional request sends back.
struct HttpValidators {
  std::string etag;          // sent as If-None-Match
  std::string lastModified;  // sent as If-Modified-Since
  bool Empty() const { return etag.empty() && lastModified.empty(); }
};

// The request header block followed by the conditional headers of validators.
CurlSlist ConditionalRequestHeaders(const HttpValidators& validators);

// Sets what every request of the program shares: limits, protocols, HTTP/1.1, user agent, header
// block, and the response callbacks (body and headers into response).
void ConfigureTransfer(CURL* handle, const TransferLimits& limits, const char* agent, curl_slist* headers);
// Points the body callback at response; the header callback too unless the caller installs its own.
void CollectResponse(CURL* handle, HttpResponse& response, bool headers);

}  // namespace quorlane
