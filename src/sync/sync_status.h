// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quorlane {

// How a call to a feed server ended, in terms a user can act on.
enum class SyncError {
  kNone,
  kWrongCredentials,  // the server refused the user name or password
  kTokenExpired,      // the session ended and logging in again did not bring it back
  kServerDown,        // nothing answered, or the server said it is unavailable
  kProtocol,          // the server answered something this client cannot read (detail says what)
};

struct SyncStatus {
  SyncError error = SyncError::kNone;
  std::string detail;  // for kProtocol and kServerDown: what happened, in ASCII or UTF-8

  bool Ok() const { return error == SyncError::kNone; }
  static SyncStatus Fail(SyncError error, std::string detail = {}) { return {error, std::move(detail)}; }
};

template <typename T>
struct SyncResult {
  SyncStatus status;
  T value{};

  bool Ok() const { return status.Ok(); }
};

// The message of a failure for the status bar and the terminal, in GB2312, with the detail
// after it; empty for kNone.
std::string SyncErrorMessage(const SyncStatus& status);

}  // namespace quorlane
