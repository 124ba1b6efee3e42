// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/download_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "retrieval/status_texts.h"
#include "retrieval/url_parts.h"

namespace quorlane {

namespace {

// Performs downloads through one libcurl handle and turns the transfer's progress into status
// texts for the sink. The constructor installs static callbacks that get the session as their data
// pointer, so the object must stay at its address while the handle lives. During Perform, libcurl
// calls them as it opens a socket, sends the request and receives headers, and each stage goes
// through OnStatusCallback and InternetStatusText. Header lines are also passed to the response
// that Perform was given, and a stop request ends the transfer from the progress callback.
std::string AddressText(const curl_sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* bytes = nullptr;
  if (address->family == AF_INET) {
    bytes = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
  } else if (address->family == AF_INET6) {
    bytes = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
  }
  // A family other than IPv4 or IPv6 leaves bytes null and gives an empty text.
  if (bytes == nullptr || inet_ntop(address->family, bytes, text, sizeof text) == nullptr) return {};
  return text;
}

}  // namespace

// The information is used only for the two name-resolution texts, where it is the server name or
// its address; an unlisted status is shown by its decimal number.
std::string InternetStatusText(uint32_t status, std::string_view information) {
  namespace is = internet_status;
  namespace st = status_texts;
  switch (status) {
    case is::kResolvingName:
      return st::Compose(st::kResolvingPrefix, information);
    case is::kNameResolved:
      return st::Compose(st::kResolvedPrefix, information) + std::string(st::kResolvedSuffix);
    case is::kConnectingToServer:
      return std::string(st::kConnecting);
    case is::kConnectedToServer:
      return std::string(st::kConnected);
    case is::kSendingRequest:
      return std::string(st::kSending);
    case is::kRequestSent:
      return std::string(st::kSent);
    case is::kReceivingResponse:
      return std::string(st::kReceiving);
    case is::kResponseReceived:
      return std::string(st::kReceived);
    case is::kClosingConnection:
    case is::kHandleClosing:
      return std::string(st::kClosing);
    case is::kConnectionClosed:
      return std::string(st::kClosed);
    case is::kHandleCreated:
      return std::string(st::kHandleCreated);
    case is::kRequestComplete:
      return std::string(st::kRequestComplete);
    case is::kRedirect:
      return std::string(st::kRedirect);
    case is::kStateChange:
      return std::string(st::kBusy);
    default:
      return st::Compose(st::kUnknownPrefix, std::to_string(status));
  }
}

CDownloadSession::CDownloadSession(StatusSink& sink, const TransferLimits& limits, const CStopSignal* stop)
    : sink_(sink), stop_(stop), headers_(RequestHeaders()), handle_(curl_easy_init()) {
  if (!handle_) return;
  CURL* h = handle_.get();
  ConfigureTransfer(h, limits, "Quorlane", headers_.get());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // As curl does with the credentials of an address: Basic, sent with the first request, and
  // kept on redirections only while they stay on the same scheme, host and port.
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  // Sockets are opened and closed by this class, which gives it a place to report both events.
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
  curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
  // Called once a connection is made or reused, before the request goes out on it.
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, BeforeRequest);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, this);
  // The debug callback only tells when the request headers have gone out; nothing is logged.
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Debug);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, Header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  // libcurl calls the progress function only when this option is 0, and without it a stop request
  // would go unnoticed.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
}

CDownloadSession::~CDownloadSession() {
  // Cleaning up closes cached connections, which still reports through this session.
  handle_.reset();
}

CURLcode CDownloadSession::Perform(const std::string& url, HttpResponse& response,
                                   const Credentials* credentials) {
  if (!handle_) return CURLE_FAILED_INIT;
  CURL* h = handle_.get();
  // Header writes through this pointer, so it is set before the transfer and cleared after it,
  // when the caller's response may go away.
  response_ = &response;
  sentReported_ = false;
  // The false leaves the session's own Header callback in place; only the body callback is pointed
  // at the response.
  CollectResponse(h, response, false);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, freshConnection_ ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_USERNAME, credentials != nullptr ? credentials->name.c_str() : nullptr);
  curl_easy_setopt(h, CURLOPT_PASSWORD, credentials != nullptr ? credentials->password.c_str() : nullptr);
  // The wish for a new connection holds for one request; later ones may reuse a cached connection.
  freshConnection_ = false;
  // Reported here because the first socket callback comes after the lookup. It therefore appears
  // even when a connection is reused and no lookup takes place.
  if (auto parts = SplitUrl(url)) OnStatusCallback(internet_status::kResolvingName, parts->server);
  const CURLcode result = curl_easy_perform(h);
  // libcurl keeps no copy of the credentials past the request that needed them.
  curl_easy_setopt(h, CURLOPT_USERNAME, nullptr);
  curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr);
  response_ = nullptr;
  // A failed transfer gets neither closing report; the caller learns of it from the result.
  if (result == CURLE_OK) {
    OnStatusCallback(internet_status::kResponseReceived);
    OnStatusCallback(internet_status::kRequestComplete);
  }
  return result;
}

// The headers stay on the handle for later requests until they are replaced.
void CDownloadSession::SetValidators(const HttpValidators& validators) {
  if (!handle_) return;
  CurlSlist headers = ConditionalRequestHeaders(validators);
  curl_easy_setopt(handle_.get(), CURLOPT_HTTPHEADER, headers.get());
  // The old list is freed here, after the handle has been pointed at the new one, because libcurl
  // does not copy the list. The move keeps the list's address.
  headers_ = std::move(headers);
}

// Both status fields are rewritten at each event, the second from urlText_ whether or not it
// changed.
void CDownloadSession::OnStatusCallback(uint32_t status, std::string_view information) {
  statusText_ = InternetStatusText(status, information);
  sink_.SetStatusText(0, status_texts::Compose(status_texts::kStatusPrefix, statusText_));
  sink_.SetStatusText(1, status_texts::Compose(status_texts::kConnectionPrefix, urlText_));
}

// The address is already resolved when libcurl asks for a socket, so the resolved and connecting
// reports come together, once for each address tried.
curl_socket_t CDownloadSession::OpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* session = static_cast<CDownloadSession*>(self);
  session->OnStatusCallback(internet_status::kNameResolved, AddressText(address));
  session->OnStatusCallback(internet_status::kConnectingToServer);
  // SOCK_CLOEXEC keeps the socket from being inherited by programs that the process executes.
  const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  return socket < 0 ? CURL_SOCKET_BAD : socket;
}

// This can run outside Perform, when cached connections are closed with the handle, so it must not
// use response_.
int CDownloadSession::CloseSocket(void* self, curl_socket_t socket) {
  auto* session = static_cast<CDownloadSession*>(self);
  session->OnStatusCallback(internet_status::kClosingConnection);
  const int result = ::close(socket);
  session->OnStatusCallback(internet_status::kConnectionClosed);
  return result;
}

int CDownloadSession::BeforeRequest(void* self, char*, char*, int, int) {
  auto* session = static_cast<CDownloadSession*>(self);
  session->OnStatusCallback(internet_status::kConnectedToServer);
  session->OnStatusCallback(internet_status::kSendingRequest);
  return CURL_PREREQFUNC_OK;
}

int CDownloadSession::Debug(CURL*, curl_infotype type, char*, size_t, void* self) {
  auto* session = static_cast<CDownloadSession*>(self);
  // Only the first outgoing header block is reported, until Header clears the flag for the next
  // request of a redirection.
  if (type == CURLINFO_HEADER_OUT && !session->sentReported_) {
    session->sentReported_ = true;
    session->OnStatusCallback(internet_status::kRequestSent);
  }
  return 0;
}

// For a 302 followed by a 200, the first status line reports receiving, the end of its block
// reports the redirection and rearms the sent report, and the second status line reports receiving
// again.
size_t CDownloadSession::Header(char* data, size_t size, size_t count, void* self) {
  auto* session = static_cast<CDownloadSession*>(self);
  const std::string_view line(data, size * count);
  HttpResponse& response = *session->response_;
  const bool first = line.starts_with("HTTP/");
  if (response.TakeHeaderLine(line) && response.IsRedirect()) {
    session->sentReported_ = false;
    session->OnStatusCallback(internet_status::kRedirect);
  }
  if (first) session->OnStatusCallback(internet_status::kReceivingResponse);
  // A count other than the one received would make libcurl fail the transfer.
  return line.size();
}

// A result other than 0 makes libcurl abort the transfer; a session without a stop signal always
// continues.
int CDownloadSession::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const CStopSignal* stop = static_cast<CDownloadSession*>(self)->stop_;
  return stop != nullptr && stop->Requested() ? 1 : 0;
}

}  // namespace quorlane
