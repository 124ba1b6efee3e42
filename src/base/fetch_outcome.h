// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// How a fetch ended: the record that the network hands to the runtime and the front ends.
namespace quorlane {

// How one fetch ended, in terms a user can act on.
enum class FetchFailure {
  kNone,              // the server answered 2xx and the body was read
  kHttpStatus,        // the server answered with another status
  kNotHttp,           // the address is not an http or https address
  kCannotResolve,     // the host name is unknown
  kCannotConnect,     // nothing accepted the connection
  kTimedOut,          // a time-out ended the transfer
  kCertificate,       // the server's certificate was refused
  kTooManyRedirects,  // the redirections went on past the limit
  kRedirectFailed,    // a redirection could not be followed
  kBodyOverCap,       // the body was larger than the cap
  kHeaderTooLong,     // a header line was longer than libcurl takes
  kAuthRefused,       // the server wants a login that was not given
  kTransfer,          // any other failure of the transfer
};

struct FetchOutcome {
  FetchFailure failure = FetchFailure::kNone;
  long status = 0;          // the HTTP status of the final answer; 0 when none came
  std::string statusText;   // its reason phrase ("Not Found")
  std::string server;       // host and port of the request ("host:port")
  long seconds = 0;         // how long the failed transfer ran
  std::string detail;       // libcurl's text for kTransfer
  std::string contentType;  // of the final answer, as the server wrote it

  bool Ok() const { return failure == FetchFailure::kNone; }
};

// The outcome of an address that cannot be fetched at all.
FetchOutcome NotHttpOutcome();

// One line for the user: "HTTP 404 Not Found", "cannot connect to host:port", "timed out after
// 30 s", ...; empty for a success.
std::string DescribeFetchOutcome(const FetchOutcome& outcome);

}  // namespace quorlane
