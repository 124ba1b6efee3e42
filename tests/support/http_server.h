// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorlane::testing {

// One request as the server saw it.
struct RecordedRequest {
  std::string method;
  std::string target;   // as written on the request line
  std::string path;     // target without its query, decoded
  std::string version;  // "HTTP/1.1"
  httplib::Headers headers;

  std::string Header(const std::string& name) const;
  size_t HeaderCount(const std::string& name) const { return headers.count(name); }
  std::string RequestLine() const { return method + " " + target + " " + version; }
};

// An HTTP server on 127.0.0.1 at a port of the system's choosing, with handlers registered by
// path. It records every request and counts the hits per path. Register handlers, then Start.
class LocalHttpServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  LocalHttpServer();
  // Serves https with this certificate and key (PEM files).
  LocalHttpServer(const std::string& certificateFile, const std::string& keyFile);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // path is a regular expression as httplib takes it.
  void Get(const std::string& path, Handler handler);
  void Start();
  void Stop();

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https) followed by path.
  std::string Url(std::string_view path) const;

  int Hits(const std::string& path) const;
  // Waits until path has had at least count requests; false when the wait runs out first.
  bool WaitForHits(const std::string& path, int count,
                   std::chrono::milliseconds wait = std::chrono::seconds(20)) const;
  std::vector<RecordedRequest> Requests() const;
  // The latest request for path; a default one when there was none.
  RecordedRequest LastRequest(const std::string& path) const;

  httplib::Server& Server() { return *server_; }

 private:
  void Record(const httplib::Request& request);

  std::unique_ptr<httplib::Server> server_;
  bool https_ = false;
  int listening_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable recorded_;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, int> hits_;
};

// Accepts connections on 127.0.0.1 and never answers, until it is stopped.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path) const;
  int Connections() const;
  // Waits until at least count connections have been accepted; false when the wait runs out.
  bool WaitForConnections(int count, std::chrono::milliseconds wait = std::chrono::seconds(20)) const;
  void Stop();

 private:
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable accepted_;
  int connections_ = 0;
  std::thread thread_;
};

// A fresh private key and a self-signed certificate for 127.0.0.1, written as PEM files.
struct TestCertificate {
  std::string certificateFile;
  std::string keyFile;
};
TestCertificate MakeSelfSignedCertificate(const std::string& folder);

}  // namespace quorlane::testing
