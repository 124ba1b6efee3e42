// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/fetch_outcome.h"

namespace quorlane {

// Builds the outcome for an address that cannot be fetched, and turns an outcome into a line of
// user text. The failure value alone selects the wording; status, server, seconds and detail are
// read just in the cases that quote them.
FetchOutcome NotHttpOutcome() {
  FetchOutcome outcome;
  outcome.failure = FetchFailure::kNotHttp;
  return outcome;
}

std::string DescribeFetchOutcome(const FetchOutcome& outcome) {
  switch (outcome.failure) {
    case FetchFailure::kNone:
      return {};
    case FetchFailure::kHttpStatus:
      // The space depends on the phrase: status 404 with "Not Found" gives "HTTP 404 Not Found",
      // and with no phrase "HTTP 404".
      return "HTTP " + std::to_string(outcome.status) + (outcome.statusText.empty() ? "" : " ") +
             outcome.statusText;
    case FetchFailure::kNotHttp:
      return "not an http or https address";
    case FetchFailure::kCannotResolve:
      return "cannot find the host of " + outcome.server;
    case FetchFailure::kCannotConnect:
      return "cannot connect to " + outcome.server;
    case FetchFailure::kTimedOut:
      return "timed out after " + std::to_string(outcome.seconds) + " s";
    case FetchFailure::kCertificate:
      return "certificate refused by " + outcome.server;
    case FetchFailure::kTooManyRedirects:
      return "too many redirections";
    case FetchFailure::kRedirectFailed:
      return "a redirection could not be followed";
    case FetchFailure::kBodyOverCap:
      return "body over the cap";
    case FetchFailure::kHeaderTooLong:
      return "header too long";
    case FetchFailure::kAuthRefused:
      return "login refused";
    case FetchFailure::kTransfer:
      return "transfer failed: " + outcome.detail;
  }
  // Each enumerator returns above, so only a value outside the enumeration gets here.
  return {};
}

}  // namespace quorlane
