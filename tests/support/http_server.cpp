// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace quorlane::testing {

namespace {

// Gives tests real servers on the loopback address, each with a thread of its own: one wraps
// httplib and records requests before they are routed, the other accepts connections and holds
// them open without a word. The server threads write the records and counts under a mutex and
// signal a condition variable, so a test can read them or wait for them from its own thread. Both
// destructors call Stop. The last function makes the key and certificate files that the https
// constructor takes.
constexpr const char* kLoopback = "127.0.0.1";

}  // namespace

// A header that is absent and one that is empty both give an empty string; HeaderCount tells them
// apart. The name's case does not matter, as httplib::Headers compares without it.
std::string RecordedRequest::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}

LocalHttpServer::LocalHttpServer(const std::string& certificateFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), https_(true) {}

// Destroying a std::thread that is still joinable ends the program, so the thread has to be joined
// before the members go.
LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Get(const std::string& path, Handler handler) {
  server_->Get(path, std::move(handler));
}

void LocalHttpServer::Start() {
  // One request per connection, so that stopping never waits for an idle keep-alive connection.
  server_->set_keep_alive_max_count(1);
  // Runs before any handler is looked up, so requests for unknown paths are recorded too, and a
  // client that has its answer finds its request already counted. Unhandled lets the normal
  // routing continue.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    Record(request);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Replaces httplib's default socket options. It runs inside bind_to_any_port and keeps the
  // listening descriptor, which the listen call below needs.
  server_->set_socket_options([this](int socket) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listening_ = socket;
  });
  // The port is known from here on, so Url is complete once Start returns; before that it would
  // contain port 0.
  port_ = server_->bind_to_any_port(kLoopback);
  // httplib listens with a backlog of 5, too few for many workers connecting at once.
  if (port_ <= 0 || ::listen(listening_, 128) != 0) throw std::runtime_error("cannot bind a local port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop that comes before the accept loop runs would be lost.
  while (!server_->is_running()) std::this_thread::yield();
}

void LocalHttpServer::Stop() {
  // Makes a second Stop, or one without a Start, do nothing.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string LocalHttpServer::Url(std::string_view path) const {
  return std::string(https_ ? "https://" : "http://") + kLoopback + ":" + std::to_string(port_) +
         std::string(path);
}

void LocalHttpServer::Record(const httplib::Request& request) {
  {
    std::lock_guard lock(mutex_);
    // The list and the counter change under one lock, so a reader never finds a hit without its
    // request.
    requests_.push_back({request.method, request.target, request.path, request.version, request.headers});
    ++hits_[request.path];
  }
  // Wakes all waiters, since each may be waiting for a different path.
  recorded_.notify_all();
}

// Hits count from the start of the server, not from this call: after 3 requests, a count of 3
// returns at once and 4 waits for one more.
bool LocalHttpServer::WaitForHits(const std::string& path, int count, std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  return recorded_.wait_for(lock, wait, [&] {
    const auto it = hits_.find(path);
    return it != hits_.end() && it->second >= count;
  });
}

int LocalHttpServer::Hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

std::vector<RecordedRequest> LocalHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

RecordedRequest LocalHttpServer::LastRequest(const std::string& path) const {
  std::lock_guard lock(mutex_);
  // Searches from the back, so the first match is the latest request.
  auto it = std::find_if(requests_.rbegin(), requests_.rend(),
                         [&](const RecordedRequest& request) { return request.path == path; });
  return it == requests_.rend() ? RecordedRequest{} : *it;
}

SilentServer::SilentServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the system pick a free port; getsockname below reads back which one.
  address.sin_port = 0;
  inet_pton(AF_INET, kLoopback, &address.sin_addr);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe(wake_) != 0) {
    throw std::runtime_error("cannot open a silent local port");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    // Keeps the connections open, so that clients wait for an answer instead of seeing the
    // connection close.
    std::vector<int> accepted;
    for (;;) {
      // Sleeps without a timeout until a client connects or Stop writes to the pipe; closing the
      // listener from another thread would not reliably wake poll.
      pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) break;
      if (waits[1].revents != 0) break;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        accepted.push_back(connection);
        {
          std::lock_guard lock(mutex_);
          ++connections_;
        }
        accepted_.notify_all();
      }
    }
    for (int connection : accepted) ::close(connection);
  });
}

int SilentServer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool SilentServer::WaitForConnections(int count, std::chrono::milliseconds wait) const {
  std::unique_lock lock(mutex_);
  return accepted_.wait_for(lock, wait, [&] { return connections_ >= count; });
}

SilentServer::~SilentServer() {
  // The thread has to be finished before the descriptors it polls are closed.
  Stop();
  for (int fd : {listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void SilentServer::Stop() {
  if (!thread_.joinable()) return;
  const char wake = 1;
  if (::write(wake_[1], &wake, 1) != 1) return;
  thread_.join();
}

std::string SilentServer::Url(std::string_view path) const {
  return std::string("http://") + kLoopback + ":" + std::to_string(port_) + std::string(path);
}

// The folder has to exist already; files of these names in it are overwritten.
TestCertificate MakeSelfSignedCertificate(const std::string& folder) {
  TestCertificate files{folder + "/server.crt", folder + "/server.key"};
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
  if (!key || !certificate) throw std::runtime_error("cannot make a test key");
  X509* cert = certificate.get();
  // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago until a day from now, so a slight difference between clocks does not
  // make it count as not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kLoopback), -1,
                             -1, 0);
  // Issuer and subject are the same name, as a self-signed certificate needs.
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  // Clients that connect to an IP address look for it among the alternative names, so the common
  // name alone would not do. CA:TRUE lets a client take this same certificate as its trusted root.
  for (auto [id, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                           std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (extension == nullptr) throw std::runtime_error("cannot make a test certificate");
    X509_add_ext(cert, extension, -1);
    // X509_add_ext stores a copy, so the extension made here still has to be freed.
    X509_EXTENSION_free(extension);
  }
  // Comes after every field and extension is set, because the signature covers them all.
  if (X509_sign(cert, key.get(), EVP_sha256()) == 0)
    throw std::runtime_error("cannot sign a test certificate");
  auto write = [](const std::string& path, auto writer) {
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "w"), fclose);
    // The PEM writers return 1 on success. The file is closed when the lambda ends, also when it
    // throws.
    if (!file || writer(file.get()) != 1) throw std::runtime_error("cannot write " + path);
  };
  write(files.certificateFile, [&](FILE* f) { return PEM_write_X509(f, cert); });
  // Without a cipher or a passphrase the key is written unencrypted, so the server can load it
  // without asking for one.
  write(files.keyFile,
        [&](FILE* f) { return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  return files;
}

}  // namespace quorlane::testing
