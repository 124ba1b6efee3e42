// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "base/credentials.h"
#include "base/status_sink.h"
#include "base/stop_signal.h"
#include "base/transfer_limits.h"
#include "retrieval/curl_handles.h"
#include "retrieval/http_request.h"
#include "retrieval/http_response.h"

namespace quorlane {

// Progress states of a request, reported through the session's status callback.
namespace internet_status {
inline constexpr uint32_t kResolvingName = 10;
inline constexpr uint32_t kNameResolved = 11;
inline constexpr uint32_t kConnectingToServer = 20;
inline constexpr uint32_t kConnectedToServer = 21;
inline constexpr uint32_t kSendingRequest = 30;
inline constexpr uint32_t kRequestSent = 31;
inline constexpr uint32_t kReceivingResponse = 40;
inline constexpr uint32_t kResponseReceived = 41;
inline constexpr uint32_t kClosingConnection = 50;
inline constexpr uint32_t kConnectionClosed = 51;
inline constexpr uint32_t kHandleCreated = 60;
inline constexpr uint32_t kHandleClosing = 70;
inline constexpr uint32_t kRequestComplete = 100;
inline constexpr uint32_t kRedirect = 110;
inline constexpr uint32_t kStateChange = 200;
}  // namespace internet_status

// The status text of one state; information is the name or address of the two resolution states.
std::string InternetStatusText(uint32_t status, std::string_view information);

// The internet session of one download worker: a libcurl handle with the user agent "Quorlane",
// the worker's transfer limits, and a status callback that writes panes 0 and 1.
class CDownloadSession {
 public:
  // stop may be null; when it is requested, a running transfer ends.
  CDownloadSession(StatusSink& sink, const TransferLimits& limits, const CStopSignal* stop);
  ~CDownloadSession();
  CDownloadSession(const CDownloadSession&) = delete;
  CDownloadSession& operator=(const CDownloadSession&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& UrlText() const { return urlText_; }
  const std::string& StatusText() const { return statusText_; }
  void SetUrlText(std::string text) { urlText_ = std::move(text); }

  // The next request opens a new connection instead of reusing the cached one.
  void DropConnection() { freshConnection_ = true; }
  // The next requests ask for the document only when it changed since it had these validators.
  void SetValidators(const HttpValidators& validators);
  // Sends one GET to url (following redirections) and collects the answer into response.
  // credentials, when given, go with it as Basic authentication.
  CURLcode Perform(const std::string& url, HttpResponse& response, const Credentials* credentials = nullptr);

  void OnStatusCallback(uint32_t status, std::string_view information = {});

 private:
  static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int CloseSocket(void* self, curl_socket_t socket);
  static int BeforeRequest(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);
  static int Debug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
  static size_t Header(char* data, size_t size, size_t count, void* self);
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  StatusSink& sink_;
  const CStopSignal* stop_;
  CurlSlist headers_;
  CurlEasy handle_;
  HttpResponse* response_ = nullptr;  // the response of the request in progress
  bool freshConnection_ = false;
  bool sentReported_ = false;
  std::string urlText_;
  std::string statusText_;
};

}  // namespace quorlane
