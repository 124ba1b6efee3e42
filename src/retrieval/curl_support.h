#pragma once

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// Keeps libcurl initialised while it lives (libcurl counts the holders).
class CurlLibrary {
 public:
  CurlLibrary();
  ~CurlLibrary();
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
};

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// The request header block of every request; a header that the request already has (the
// session's user agent) is not added a second time.
inline constexpr std::string_view kRequestHeaderBlock = "Accept: text/*\r\nUser-Agent: Quorlane\r\n";
CurlSlist RequestHeaders();

// How long a server may keep a transfer waiting, and how much it may send. The defaults are
// the program's; tests shorten the time-outs.
class StopSignal;

struct TransferLimits {
  std::chrono::milliseconds connectTimeout{30000};
  // A transfer that moves fewer than lowSpeedBytes in lowSpeedTime (at the rate libcurl measures
  // over its last seconds) ends with a time-out.
  std::chrono::seconds lowSpeedTime{30};
  long lowSpeedBytes = 1024;
  std::chrono::milliseconds totalTimeout{120000};  // the whole transfer, redirections included
  long maxRedirects = 10;
  size_t bodyCap = size_t{32} << 20;
  std::chrono::milliseconds retryPause{1000};  // before the second send after a time-out
  std::string caFile;                          // empty: the system's certificate store
  const StopSignal* stop = nullptr;            // a request ends the transfer at once
};

// The bounds of a direct fetch, which blocks the user while it runs: those of every download.
TransferLimits DirectFetchLimits();

// A stop request that wakes sleepers and ends running transfers.
class StopSignal {
 public:
  void Request();
  bool Requested() const;
  // Sleeps for the pause or until a stop is requested; false when stopped.
  bool SleepFor(std::chrono::milliseconds pause) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool requested_ = false;
};

// Service types that the URL splitter reports.
enum class InternetService : uint32_t {
  kUnknown = 0,
  kFtp = 1,
  kGopher = 2,
  kHttp = 3,
  kHttps = 4,
  kOther = 5
};

struct UrlParts {
  InternetService service = InternetService::kUnknown;
  std::string server;
  std::string objectPath;  // path and query, beginning with "/"
  uint16_t port = 0;
};

// Splits an absolute URL; nothing when it cannot be split. White space around it is no part of it
// and a space inside it is sent as "%20". User name, password and fragment are dropped.
std::optional<UrlParts> SplitUrl(std::string_view url);
bool IsHttpService(InternetService service);
// The URL as it may be shown: without a user name and password.
std::string UrlWithoutCredentials(std::string_view url);
// The URL that a request for the parts goes to: their own scheme, server, port and object path.
std::string RequestUrl(const UrlParts& parts);

// Internet error codes (12000 and above) that stand for libcurl's results.
inline constexpr uint32_t kErrorInternalError = 12004;
inline constexpr uint32_t kErrorTimeout = 12002;
inline constexpr uint32_t kErrorInvalidUrl = 12005;
inline constexpr uint32_t kErrorUnrecognizedScheme = 12006;
inline constexpr uint32_t kErrorNameNotResolved = 12007;
inline constexpr uint32_t kErrorOperationCancelled = 12017;
inline constexpr uint32_t kErrorCannotConnect = 12029;
inline constexpr uint32_t kErrorConnectionAborted = 12030;
inline constexpr uint32_t kErrorConnectionReset = 12031;
inline constexpr uint32_t kErrorInvalidCa = 12045;
inline constexpr uint32_t kErrorInvalidServerResponse = 12152;
inline constexpr uint32_t kErrorRedirectFailed = 12156;
inline constexpr uint32_t kErrorSecurityChannel = 12157;
uint32_t InternetErrorCode(CURLcode result);

// What the server answered to one request: the latest header block exactly as it was written,
// its status code and the body, at most bodyCap bytes.
struct HttpResponse {
  explicit HttpResponse(size_t cap) : bodyCap(cap) {}

  long status = 0;
  bool headersComplete = false;
  bool overCap = false;  // a piece was refused for the cap
  std::string rawHeaders;
  std::string body;
  size_t bodyCap;

  // Takes one header line; true when it ends a header block.
  bool TakeHeaderLine(std::string_view line);
  // False when the piece would take the body over its cap.
  bool TakeBody(std::string_view piece);
  // The value of the latest header line of that name (letter case ignored), without the white
  // space around it; empty when there is none.
  std::string HeaderValue(std::string_view name) const;
  // A redirection status with a location that libcurl follows when told to.
  bool IsRedirect() const;
  // Whether the server answered the request (its final header block arrived), even if the
  // transfer failed afterwards.
  bool Answered(bool followsRedirects) const {
    return headersComplete && !(followsRedirects && IsRedirect());
  }
};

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
