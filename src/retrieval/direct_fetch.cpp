// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/direct_fetch.h"

#include <optional>

#include "retrieval/http_request.h"
#include "retrieval/url_parts.h"

namespace quorlane {

namespace {

// Results of FetchUrlText besides 0.
constexpr int kNotHttpOrRefused = 1;
constexpr int kFailed = 2;

constexpr std::string_view kLocation = "Location: ";

// Notes a failed transfer unless the outcome already says what went wrong.
int TransferFailed(FetchOutcome& outcome, CURLcode result) {
  // An outcome that already names a failure keeps it, since it is more exact than libcurl's text.
  if (outcome.Ok()) {
    outcome.failure = FetchFailure::kTransfer;
    outcome.detail = curl_easy_strerror(result);
  }
  return kFailed;
}

// Sends one request and notes how it ended in outcome and result; false when the server did not
// answer.
bool SendAnswered(CDirectSession& session, const UrlParts& parts, HttpResponse& response,
                  FetchOutcome& outcome, CURLcode& result, const Credentials* credentials = nullptr) {
  // Clears the previous answer, overCap included, but keeps the cap.
  response = HttpResponse(response.bodyCap);
  const auto started = std::chrono::steady_clock::now();
  result = session.Send(RequestUrl(parts), response, credentials);
  outcome = MakeFetchOutcome(result, response, parts, std::chrono::steady_clock::now() - started);
  // A transfer that broke off after its headers still counts as answered. The error stays in
  // result for FetchUrlText to report once the status has been dealt with.
  if (result != CURLE_OK && !response.Answered(false)) {
    TransferFailed(outcome, result);
    return false;
  }
  return true;
}

// The redirection target named by the header line that begins with the exact text "Location: "
// (a "Content-Location: " line names no target).
std::optional<std::string> LocationOf(const HttpResponse& response) {
  const std::string_view block = response.rawHeaders;
  size_t at = block.find(kLocation);
  while (at != std::string_view::npos && at != 0 && block[at - 1] != '\n') at = block.find(kLocation, at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t start = at + kLocation.size();
  // If no line end follows, the length is larger than the rest of the block and substr stops at
  // its end.
  return std::string(block.substr(start, block.find_first_of("\r\n", start) - start));
}

bool SameServer(const UrlParts& a, const UrlParts& b) {
  return a.service == b.service && a.server == b.server && a.port == b.port;
}

// Follows the one redirection allowed from parts; its target must answer 200. Credentials go
// along only to the same scheme, server and port.
bool FollowRedirection(CDirectSession& session, const UrlParts& parts, const Credentials* credentials,
                       HttpResponse& response, FetchOutcome& outcome, CURLcode& result) {
  outcome.failure = FetchFailure::kRedirectFailed;
  const std::optional<std::string> location = LocationOf(response);
  if (!location) return false;
  const std::optional<UrlParts> target = SplitUrl(*location);
  if (!target || !IsHttpService(target->service)) return false;
  if (!SendAnswered(session, *target, response, outcome, result,
                    SameServer(parts, *target) ? credentials : nullptr)) {
    return false;
  }
  if (response.status != 200) {
    if (outcome.Ok() || response.IsRedirect()) outcome.failure = FetchFailure::kRedirectFailed;
    return false;
  }
  return true;
}

}  // namespace

CDirectSession::CDirectSession(const TransferLimits& limits)
    : headers_(RequestHeaders()), handle_(curl_easy_init()) {
  if (!handle_) return;
  ConfigureTransfer(handle_.get(), limits, "ZUVI", headers_.get());
  // Redirections are left to FetchUrlText, which follows just one and needs to see the answer that
  // asks for it.
  curl_easy_setopt(handle_.get(), CURLOPT_FOLLOWLOCATION, 0L);
}

CURLcode CDirectSession::Send(const std::string& url, HttpResponse& response,
                              const Credentials* credentials) {
  if (!handle_) return CURLE_FAILED_INIT;
  CURL* h = handle_.get();
  CollectResponse(h, response, true);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // With both methods allowed, libcurl picks one that the server offers. Null credentials below
  // mean that no login is tried.
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
  curl_easy_setopt(h, CURLOPT_USERNAME, credentials != nullptr ? credentials->name.c_str() : nullptr);
  curl_easy_setopt(h, CURLOPT_PASSWORD, credentials != nullptr ? credentials->password.c_str() : nullptr);
  const CURLcode result = curl_easy_perform(h);
  // libcurl keeps no copy of the credentials past the request that needed them.
  curl_easy_setopt(h, CURLOPT_USERNAME, nullptr);
  curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr);
  return result;
}

int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt, FetchOutcome& outcome,
                 const TransferLimits& limits) {
  text.clear();
  outcome = FetchOutcome();
  const CurlLibrary curl;
  CDirectSession session(limits);
  if (!session.IsOpen()) return TransferFailed(outcome, CURLE_FAILED_INIT);
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts || !IsHttpService(parts->service)) {
    outcome = NotHttpOutcome();
    return kNotHttpOrRefused;
  }
  HttpResponse response(limits.bodyCap);
  CURLcode result = CURLE_OK;
  // The user is asked only for an address that carries no credentials of its own.
  Credentials credentials;
  bool login = UrlCredentials(url, credentials);
  if (!SendAnswered(session, *parts, response, outcome, result, login ? &credentials : nullptr)) {
    return kFailed;
  }
  if (response.status == 401 && !login) {
    if (!prompt.AskCredentials(parts->server, credentials)) {
      outcome.failure = FetchFailure::kAuthRefused;
      return kNotHttpOrRefused;
    }
    login = true;
    if (!SendAnswered(session, *parts, response, outcome, result, &credentials)) return kFailed;
  }
  if (response.status == 301 || response.status == 302 || response.status == 303) {
    if (!FollowRedirection(session, *parts, login ? &credentials : nullptr, response, outcome, result)) {
      return kFailed;
    }
  }
  text = std::move(response.body);
  if (result != CURLE_OK) return TransferFailed(outcome, result);
  return 0;
}

int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt,
                 const TransferLimits& limits) {
  FetchOutcome outcome;
  return FetchUrlText(url, text, prompt, outcome, limits);
}

}  // namespace quorlane
