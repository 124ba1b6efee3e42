/*
 * Wraps libcurl for the program's HTTP requests. SplitUrl takes a URL apart and RequestUrl builds
 * the one to send; ConfigureTransfer and CollectResponse prepare a handle, whose callbacks then
 * feed an HttpResponse while the transfer runs. That response restarts at each status line, so it
 * ends up describing the last answer. A StopSignal can be shared between threads: it wakes
 * sleepers and, through the progress callback, ends transfers. InternetErrorCode turns a failed
 * result into the program's error number.
 */
#include "retrieval/curl_support.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"

namespace quorlane {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Copies the part and frees libcurl's own string. A part the URL does not have, such as a missing
// query, comes back as nullopt just like an error.
std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  CurlText owned(text);
  return std::string(owned.get());
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return MatchesNoCase(text, 0, prefix);
}

// Returning less than was offered makes libcurl end the transfer with CURLE_WRITE_ERROR, which is
// how a body over its cap stops the download.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* response = static_cast<HttpResponse*>(user);
  const size_t length = size * count;
  return response->TakeBody(std::string_view(data, length)) ? length : 0;
}

// libcurl passes one complete header line per call. The line is always reported as taken, so
// headers cannot end a transfer.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpResponse*>(user)->TakeHeaderLine(std::string_view(data, size * count));
  return size * count;
}

}  // namespace

CurlLibrary::CurlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlLibrary::~CurlLibrary() { curl_global_cleanup(); }

CurlSlist RequestHeaders() {
  curl_slist* list = nullptr;
  std::string_view block = kRequestHeaderBlock;
  while (!block.empty()) {
    const size_t end = block.find("\r\n");
    const std::string line(block.substr(0, end));
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
    // Every request already carries its session's user agent, which the block does not replace.
    if (StartsWithNoCase(line, "User-Agent:")) continue;
    curl_slist* grown = curl_slist_append(list, line.c_str());
    // A failed append leaves the old list intact, so the headers gathered so far are still
    // returned.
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
      if (static_cast<unsigned char>(c) >= 0x20) line.push_back(c);
    }
    // The append returns the head of the same chain, or a new one if the list was empty. Ownership
    // is released before the reset, since otherwise reset would free the chain it is about to
    // hold.
    if (curl_slist* grown = curl_slist_append(list.get(), line.c_str())) {
      (void)list.release();
      list.reset(grown);
    }
  };
  add("If-None-Match: ", validators.etag);
  add("If-Modified-Since: ", validators.lastModified);
  return list;
}

TransferLimits DirectFetchLimits() { return TransferLimits{}; }

void StopSignal::Request() {
  {
    // The lock ends before the notification, so that woken sleepers do not run straight into a
    // held mutex.
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  changed_.notify_all();
}

bool StopSignal::Requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

bool StopSignal::SleepFor(std::chrono::milliseconds pause) const {
  std::unique_lock lock(mutex_);
  // The predicate guards against spurious wake-ups and makes a stop requested before the call
  // return at once. wait_for yields the predicate's value, hence the negation.
  return !changed_.wait_for(lock, pause, [this] { return requested_; });
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
  CurlUrl handle(curl_url());
  if (!handle) return std::nullopt;
  // libcurl's own encoding would write a space in the query as '+' and escape every byte above
  // ASCII as well, so only the spaces are written here.
  std::string text;
  for (const char c : TrimmedWhiteSpace(url)) {
    if (c == ' ') {
      text += "%20";
    } else {
      text.push_back(c);
    }
  }
  // Without flags libcurl rejects a scheme it does not support, so such a URL ends here and not as
  // kOther.
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = UrlPart(handle.get(), CURLUPART_SCHEME);
  auto host = UrlPart(handle.get(), CURLUPART_HOST);
  // With this flag a URL that names no port yields the default of its scheme, 443 for https.
  auto port = UrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto path = UrlPart(handle.get(), CURLUPART_PATH);
  if (!scheme || !host || !port || !path) return std::nullopt;
  UrlParts parts;
  if (*scheme == "http") {
    parts.service = InternetService::kHttp;
  } else if (*scheme == "https") {
    parts.service = InternetService::kHttps;
  } else if (*scheme == "ftp") {
    parts.service = InternetService::kFtp;
  } else if (*scheme == "gopher") {
    parts.service = InternetService::kGopher;
  } else {
    parts.service = InternetService::kOther;
  }
  parts.server = std::move(*host);
  // libcurl has already checked that the port is a number of at most 65535, so neither the
  // conversion nor the cast can fail.
  parts.port = static_cast<uint16_t>(std::stoul(*port));
  parts.objectPath = path->empty() ? "/" : std::move(*path);
  // The query comes without its "?", which is put back here. A path and query of "/a b?q=c d" end
  // up as "/a%20b?q=c%20d".
  if (auto query = UrlPart(handle.get(), CURLUPART_QUERY)) parts.objectPath += "?" + *query;
  return parts;
}

std::string UrlWithoutCredentials(std::string_view url) {
  const size_t authority = url.find("://");
  // The search starts behind "://". An "@" that follows a "/", "?" or "#" belongs to the path,
  // query or fragment and not to a user name, so the URL is then returned unchanged.
  const size_t at = url.find('@', authority == std::string_view::npos ? 0 : authority + 3);
  if (authority == std::string_view::npos || at == std::string_view::npos ||
      url.substr(authority + 3, at - authority - 3).find_first_of("/?#") != std::string_view::npos) {
    return std::string(url);
  }
  return std::string(url.substr(0, authority + 3)) + std::string(url.substr(at + 1));
}

bool IsHttpService(InternetService service) {
  return service == InternetService::kHttp || service == InternetService::kHttps;
}

std::string RequestUrl(const UrlParts& parts) {
  const char* scheme = parts.service == InternetService::kHttps ? "https://" : "http://";
  return scheme + parts.server + ":" + std::to_string(parts.port) + parts.objectPath;
}

// Meant for failed results only: CURLE_OK would fall to the default and read as an internal error.
uint32_t InternetErrorCode(CURLcode result) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return kErrorTimeout;
    case CURLE_URL_MALFORMAT:
      return kErrorInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kErrorUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kErrorNameNotResolved;
    case CURLE_ABORTED_BY_CALLBACK:
      return kErrorOperationCancelled;
    case CURLE_COULDNT_CONNECT:
      return kErrorCannotConnect;
    case CURLE_PARTIAL_FILE:
    // Also the result when CollectBody refuses a piece for the cap; overCap in the response tells
    // that case apart.
    case CURLE_WRITE_ERROR:
      return kErrorConnectionAborted;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return kErrorConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION:
      return kErrorInvalidCa;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return kErrorInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
      return kErrorRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return kErrorSecurityChannel;
    default:
      return kErrorInternalError;
  }
}

bool HttpResponse::TakeHeaderLine(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a followed redirection): only its own headers and body count.
    rawHeaders.assign(line);
    body.clear();
    headersComplete = false;
    const size_t space = line.find(' ');
    // In "HTTP/1.1 200 OK" the first space is at 8, so the three characters from 9 give 200. A
    // status line without a space counts as 0.
    status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    return false;
  }
  rawHeaders.append(line);
  if (line == "\r\n" || line == "\n") {
    headersComplete = true;
    return true;
  }
  return false;
}

bool HttpResponse::TakeBody(std::string_view piece) {
  // Compares with the room left instead of adding sizes, which could overflow. With a cap of 100
  // and 90 bytes held, a piece of 10 is taken and one of 11 is refused whole.
  if (piece.size() > bodyCap - std::min(bodyCap, body.size())) {
    overCap = true;
    return false;
  }
  body.append(piece);
  return true;
}

std::string HttpResponse::HeaderValue(std::string_view name) const {
  std::string_view value;
  std::string_view block = rawHeaders;
  for (size_t at = 0; at < block.size();) {
    const size_t end = std::min(block.find('\n', at), block.size());
    const std::string_view line = block.substr(at, end - at);
    at = end + 1;
    // The length test comes first so that the colon can be looked up at name.size(). Requiring the
    // colon there keeps a longer header name with the same beginning from matching.
    if (line.size() <= name.size() || line[name.size()] != ':' || !StartsWithNoCase(line, name)) continue;
    // Overwritten by later matches, which is why the last header of that name wins. The trimming
    // below also removes the "\r" left at the line's end.
    value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) value.remove_suffix(1);
  }
  return std::string(value);
}

bool HttpResponse::IsRedirect() const {
  // Other 3xx codes, such as 304, are final answers even if they carry a location.
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
  std::string_view block = rawHeaders;
  for (size_t at = 0; at < block.size();) {
    const size_t end = std::min(block.find('\n', at), block.size());
    if (StartsWithNoCase(block.substr(at, end - at), "location:")) return true;
    at = end + 1;
  }
  return false;
}

namespace {
// A result other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
// becomes kErrorOperationCancelled.
int StopProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const StopSignal*>(stop)->Requested() ? 1 : 0;
}
}  // namespace

void ConfigureTransfer(CURL* handle, const TransferLimits& limits, const char* agent, curl_slist* headers) {
  // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Set apart from the first request's protocols, so that a redirection cannot lead to another
  // scheme.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
  // libcurl takes the low speed as bytes a second, rounded up so that the bytes stay the bound.
  const long lowSpeedSeconds = std::max<long>(1, static_cast<long>(limits.lowSpeedTime.count()));
  // The default 1024 bytes in 30 seconds give (1024 + 29) / 30 = 35 bytes a second; rounding down
  // to 34 would allow 1020. The minimum of one second prevents a division by zero.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT,
                   (limits.lowSpeedBytes + lowSpeedSeconds - 1) / lowSpeedSeconds);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, limits.caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agent);
  // libcurl copies string options but not this list, so headers must outlive the handle's
  // transfers.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  // Every content coding this libcurl decodes is offered; the body cap then counts decoded bytes.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  if (limits.stop != nullptr) {
    // Progress reports are off by default, and the callback would not be called without this.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<StopSignal*>(limits.stop));
  }
}

// The handle keeps the address of response, which must stay valid and in place until the transfer
// is over.
void CollectResponse(CURL* handle, HttpResponse& response, bool headers) {
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
  if (headers) {
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response);
  }
}

}  // namespace quorlane
