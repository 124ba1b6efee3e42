#pragma once

#include <string>
#include <string_view>

#include "retrieval/curl_support.h"
#include "retrieval/fetch_outcome.h"

namespace quorlane {

// A user name and password the user typed; wiped when it goes, never copied.
struct Credentials {
  Credentials() = default;
  ~Credentials();
  Credentials(const Credentials&) = delete;
  Credentials& operator=(const Credentials&) = delete;

  std::string name;
  std::string password;
};

// Asks the user for a name and password for a server that refused the request; the front ends
// implement it. False is a cancel.
class CredentialsPrompt {
 public:
  virtual ~CredentialsPrompt() = default;
  virtual bool AskCredentials(std::string_view server, Credentials& credentials) = 0;
};

// A prompt that always cancels, for callers that cannot ask.
class CancelCredentials final : public CredentialsPrompt {
 public:
  bool AskCredentials(std::string_view, Credentials&) override { return false; }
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
// The same, also telling how the last request ended (a status outside 2xx is a failure there,
// though the result is 0 with the error page as text).
int FetchUrlText(std::string_view url, std::string& text, CredentialsPrompt& prompt, FetchOutcome& outcome,
                 const TransferLimits& limits = DirectFetchLimits());

}  // namespace quorlane
