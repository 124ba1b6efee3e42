// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/store_failure.h"

#include <sqlite3.h>

namespace quorlane {

// Maps SQLite result codes to the few causes a user can act on and puts each into words for a
// message; DescribeStoreFailure relies on CauseOf for the choice and adds the engine's own text.
StoreFailureCause CauseOf(const Ovalith::SQLException& failure) {
  // Extended result codes keep the primary code in their low byte, so the mask lets one case cover
  // its variants: 517 & 0xff is 5, SQLITE_BUSY.
  switch (failure.Code() & 0xff) {
    case SQLITE_FULL:
      return StoreFailureCause::kDiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return StoreFailureCause::kReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return StoreFailureCause::kDamaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return StoreFailureCause::kLocked;
    default:
      return StoreFailureCause::kOther;
  }
}

std::string DescribeStoreFailure(const Ovalith::SQLException& failure) {
  const char* cause = "the store failed";
  switch (CauseOf(failure)) {
    case StoreFailureCause::kDiskFull:
      cause = "the disk is full";
      break;
    case StoreFailureCause::kReadOnly:
      cause = "the store cannot be written";
      break;
    case StoreFailureCause::kDamaged:
      cause = "the store file is damaged";
      break;
    case StoreFailureCause::kLocked:
      cause = "the store is locked by another program";
      break;
    case StoreFailureCause::kOther:
      break;
  }
  return std::string(cause) + ": " + failure.Message();
}

}  // namespace quorlane
