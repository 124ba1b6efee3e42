// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "base/credentials.h"
#include "base/transfer_limits.h"
#include "retrieval/curl_handles.h"
#include "retrieval/fetch_outcome.h"
#include "retrieval/http_response.h"

namespace quorlane {

// The internet session of a direct fetch: user agent "ZUVI", no automatic redirection, no
// status texts.
class CDirectSession {
 public:
  explicit CDirectSession(const TransferLimits& limits);
  CDirectSession(const CDirectSession&) = delete;
  CDirectSession& operator=(const CDirectSession&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // One GET; credentials, when given, answer the server's authentication request.
  CURLcode Send(const std::string& url, HttpResponse& response, const Credentials* credentials);

 private:
  CurlSlist headers_;
  CurlEasy handle_;
};

// Downloads url at once on the calling thread. 0: text holds the body (of whatever status); 1: the
// URL is not an HTTP URL or authentication was refused; 2: a redirection or the transfer failed.
// Text holds whatever was read before a failure. A server that asks for a login gets the
// credentials written in url; only a url without them makes prompt ask the user.
int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt,
                 const TransferLimits& limits = DirectFetchLimits());
// The same, also telling how the last request ended (a status outside 2xx is a failure there,
// though the result is 0 with the error page as text).
int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt, FetchOutcome& outcome,
                 const TransferLimits& limits = DirectFetchLimits());

}  // namespace quorlane
