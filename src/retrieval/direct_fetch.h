#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "retrieval/curl_support.h"

namespace quorlane {

// A user name and password the user typed; wiped when it goes.
struct Credentials {
  Credentials() = default;
  Credentials(std::string userName, std::string userPassword)
      : name(std::move(userName)), password(std::move(userPassword)) {}
  ~Credentials();
  Credentials(const Credentials&) = delete;
  Credentials& operator=(const Credentials&) = delete;
  Credentials(Credentials&& other) noexcept;
  Credentials& operator=(Credentials&&) = delete;

  std::string name;
  std::string password;
};

// Asks the user for a name and password for a server that refused the request; the front ends
// implement it. Nothing is a cancel.
class CredentialsPrompt {
 public:
  virtual ~CredentialsPrompt() = default;
  virtual std::optional<Credentials> AskCredentials(std::string_view server) = 0;
};

// A prompt that always cancels, for callers that cannot ask.
class CancelCredentials final : public CredentialsPrompt {
 public:
  std::optional<Credentials> AskCredentials(std::string_view) override { return std::nullopt; }
};

// The internet session of a direct fetch: user agent "ZUVI", no automatic redirection, no
// status texts.
class CDirectSession {
 public:
  explicit CDirectSession(const TransferLimits& limits);
  CDirectSession(const CDirectSession&) = delete;
  CDirectSession& operator=(const CDirectSession&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // One GET; credentials, when given, answer the server's authentication request.
  CURLcode Send(const std::string& url, HttpResponse& response, const Credentials* credentials);

 private:
  CurlSlist headers_;
  CurlEasy handle_;
};

// Downloads url at once on the calling thread. 0: text holds the body (of whatever status); 1: the
// URL is not an HTTP URL or authentication was refused; 2: a redirection or the transfer failed.
// Text holds whatever was read before a failure.
int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt,
                 const TransferLimits& limits = DirectFetchLimits());

}  // namespace quorlane
