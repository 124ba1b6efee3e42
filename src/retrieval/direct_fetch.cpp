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

// Sends and throws when the server did not answer.
CURLcode SendAnswered(CDirectSession& session, const UrlParts& parts, HttpResponse& response,
                      const Credentials* credentials = nullptr) {
  response = HttpResponse(response.bodyCap);
  const CURLcode result = session.Send(RequestUrl(parts), response, credentials);
  if (result != CURLE_OK && !response.Answered(false)) throw CInternetException(result);
  return result;
}

// The redirection target named by the exact text "Location: " of the raw header block.
std::string LocationOf(const HttpResponse& response) {
  const std::string_view block = response.rawHeaders;
  const size_t at = block.find(kLocation);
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

int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt,
                 const TransferLimits& limits) {
  text.clear();
  const CurlLibrary curl;
  try {
    CDirectSession session(limits);
    if (!session.IsOpen()) throw CInternetException(CURLE_FAILED_INIT);
    const std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts || !IsHttpService(parts->service)) throw CZuviException(1);
    HttpResponse response(limits.bodyCap);
    CURLcode result = SendAnswered(session, *parts, response);
    if (response.status == 401) {
      Credentials credentials;
      if (!prompt.AskCredentials(parts->server, credentials)) throw CZuviException(1);
      result = SendAnswered(session, *parts, response, &credentials);
    }
    if (response.status == 301 || response.status == 302 || response.status == 303) {
      const std::optional<UrlParts> target = SplitUrl(LocationOf(response));
      if (!target || !IsHttpService(target->service)) throw CZuviException(2);
      result = SendAnswered(session, *target, response);
      if (response.status != 200) throw CZuviException(2);
    }
    text = std::move(response.body);
    if (result != CURLE_OK) throw CInternetException(result);
    return 0;
  } catch (const CZuviException& failure) {
    return failure.Code();
  } catch (const CInternetException&) {
    return 2;
  }
}

}  // namespace quorlane
