// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/fetch_outcome.h"

namespace quorlane {

namespace {

FetchFailure FailureOf(CURLcode result) {
  switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return FetchFailure::kNotHttp;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FetchFailure::kCannotResolve;
    case CURLE_COULDNT_CONNECT:
      return FetchFailure::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return FetchFailure::kTimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return FetchFailure::kCertificate;
    case CURLE_TOO_MANY_REDIRECTS:
      return FetchFailure::kTooManyRedirects;
    // Includes CURLE_ABORTED_BY_CALLBACK, so a transfer ended by a stop request counts as
    // kTransfer.
    default:
      return FetchFailure::kTransfer;
  }
}

}  // namespace

std::string StatusLineText(std::string_view rawHeaders) {
  const std::string_view line = rawHeaders.substr(0, rawHeaders.find_first_of("\r\n"));
  // "HTTP/1.1 404 Not Found": the text after the second space.
  const size_t first = line.find(' ');
  if (first == std::string_view::npos) return {};
  const size_t second = line.find(' ', first + 1);
  // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the text starts at 13. "HTTP/2 404"
  // has no second space and gives an empty phrase.
  return second == std::string_view::npos ? std::string() : std::string(line.substr(second + 1));
}

FetchOutcome MakeFetchOutcome(CURLcode result, const HttpResponse& response, const UrlParts& parts,
                              std::chrono::steady_clock::duration elapsed) {
  FetchOutcome outcome;
  outcome.server = parts.server + ":" + std::to_string(parts.port);
  outcome.status = response.headersComplete ? response.status : 0;
  outcome.statusText = StatusLineText(response.rawHeaders);
  outcome.contentType = response.HeaderValue("Content-Type");
  outcome.seconds = static_cast<long>(std::chrono::round<std::chrono::seconds>(elapsed).count());
  if (response.overCap) {
    outcome.failure = FetchFailure::kBodyOverCap;
  } else if (result == CURLE_OUT_OF_MEMORY && !response.headersComplete) {
    // libcurl refuses a header line over its limit with this code, whose own text would blame
    // the memory of this machine.
    outcome.failure = FetchFailure::kHeaderTooLong;
  } else if (result != CURLE_OK) {
    outcome.failure = FailureOf(result);
    outcome.detail = curl_easy_strerror(result);
  } else if (outcome.status < 200 || outcome.status > 299) {
    outcome.failure = FetchFailure::kHttpStatus;
  }
  return outcome;
}

}  // namespace quorlane
