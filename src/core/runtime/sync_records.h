// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/runtime/store_result.h"

// What the front ends tell the core of a feed server's account and what a sync tells them.
namespace quorlane {

struct AccountSettings {
  std::string kind;  // "greader" or "ttrss"
  std::string address;
  std::string user;
};

// Whether the kind names a server kind the program speaks.
bool IsAccountKind(const std::string& kind);

enum class SyncFailure {
  kNone,
  kNoAccount,         // no account is set up
  kWrongCredentials,  // the server refused the user name or password
  kTokenExpired,      // the session ended and a new login did not bring it back
  kServerDown,        // nothing answered, or the server said it is unavailable
  kProtocol,          // the server answered what the program cannot read
  kStoreFailed,       // a statement failed
  kBusy,              // another sync of the account runs
};

struct [[nodiscard]] SyncOutcome {
  SyncFailure failure = SyncFailure::kNone;
  std::string message;     // GB2312, one line, for the status bar and the terminal; empty when ok
  int feeds = 0;           // the server's feeds, each a channel here
  int newItems = 0;        // items the server brought that were not stored yet
  int statesChanged = 0;   // items stored before whose read or starred state the server changed
  int sentChanges = 0;     // marks and stars made here that the server took
  int droppedChanges = 0;  // made here, but older than the server's own change of the item
  bool Ok() const { return failure == SyncFailure::kNone; }
};

}  // namespace quorlane
