// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/locks.h"
#include "core/runtime/store_failures.h"
#include "store/database.h"

namespace quorlane {

// The channel database with the lock that guards it, and the log its failures go to.
struct ChannelsAccess {
  Ovalith::Database& database;
  DatabaseLock& lock;
  CStoreFailureLog& failures;
};

}  // namespace quorlane
