#include "retrieval/direct_fetch.h"

#include <string.h>

#include <optional>

namespace quorlane {

namespace {

// A failure of the fetch itself, carrying its result.
class CZuviException {
 public:
  explicit CZuviException(int code) : code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// A failure of the transfer.
class CInternetException {
 public:
  explicit CInternetException(CURLcode result) : result_(result) {}
  CURLcode Result() const { return result_; }

 private:
  CURLcode result_;
};

constexpr std::string_view kLocation = "Location: ";

void Wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

// Sends, notes how it ended, and throws when the server did not answer.
CURLcode SendAnswered(CDirectSession& session, const UrlParts& parts, HttpResponse& response,
                      FetchOutcome& outcome, const Credentials* credentials = nullptr) {
  response = HttpResponse(response.bodyCap);
  const auto started = std::chrono::steady_clock::now();
  const CURLcode result = session.Send(RequestUrl(parts), response, credentials);
  outcome = MakeFetchOutcome(result, response, parts, std::chrono::steady_clock::now() - started);
  if (result != CURLE_OK && !response.Answered(false)) throw CInternetException(result);
  return result;
}

// The redirection target named by the header line that begins with the exact text "Location: "
// (a "Content-Location: " line names no target).
std::string LocationOf(const HttpResponse& response) {
  const std::string_view block = response.rawHeaders;
  size_t at = block.find(kLocation);
  while (at != std::string_view::npos && at != 0 && block[at - 1] != '\n') at = block.find(kLocation, at + 1);
  if (at == std::string_view::npos) throw CZuviException(2);
  const size_t start = at + kLocation.size();
  return std::string(block.substr(start, block.find_first_of("\r\n", start) - start));
}

}  // namespace

Credentials::~Credentials() {
  Wipe(name);
  Wipe(password);
}

CDirectSession::CDirectSession(const TransferLimits& limits)
    : headers_(RequestHeaders()), handle_(curl_easy_init()) {
  if (!handle_) return;
  ConfigureTransfer(handle_.get(), limits, "ZUVI", headers_.get());
  curl_easy_setopt(handle_.get(), CURLOPT_FOLLOWLOCATION, 0L);
}

CURLcode CDirectSession::Send(const std::string& url, HttpResponse& response,
                              const Credentials* credentials) {
  if (!handle_) return CURLE_FAILED_INIT;
  CURL* h = handle_.get();
  CollectResponse(h, response, true);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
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
  try {
    CDirectSession session(limits);
    if (!session.IsOpen()) throw CInternetException(CURLE_FAILED_INIT);
    const std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts || !IsHttpService(parts->service)) {
      outcome = NotHttpOutcome();
      throw CZuviException(1);
    }
    HttpResponse response(limits.bodyCap);
    CURLcode result = SendAnswered(session, *parts, response, outcome);
    if (response.status == 401) {
      Credentials credentials;
      if (!prompt.AskCredentials(parts->server, credentials)) {
        outcome.failure = FetchFailure::kAuthRefused;
        throw CZuviException(1);
      }
      result = SendAnswered(session, *parts, response, outcome, &credentials);
    }
    if (response.status == 301 || response.status == 302 || response.status == 303) {
      outcome.failure = FetchFailure::kRedirectFailed;
      const std::optional<UrlParts> target = SplitUrl(LocationOf(response));
      if (!target || !IsHttpService(target->service)) throw CZuviException(2);
      result = SendAnswered(session, *target, response, outcome);
      if (response.status != 200) {
        if (outcome.Ok() || response.IsRedirect()) outcome.failure = FetchFailure::kRedirectFailed;
        throw CZuviException(2);
      }
    }
    text = std::move(response.body);
    if (result != CURLE_OK) throw CInternetException(result);
    return 0;
  } catch (const CZuviException& failure) {
    return failure.Code();
  } catch (const CInternetException& failure) {
    if (outcome.Ok()) {
      outcome.failure = FetchFailure::kTransfer;
      outcome.detail = curl_easy_strerror(failure.Result());
    }
    return 2;
  }
}

int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt,
                 const TransferLimits& limits) {
  FetchOutcome outcome;
  return FetchUrlText(url, text, prompt, outcome, limits);
}

}  // namespace quorlane
