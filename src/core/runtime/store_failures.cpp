// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/store_failures.h"

#include <algorithm>

namespace quorlane {

// Turns store exceptions into text and keeps the first message of each distinct cause; one mutex
// guards causes and messages together, so a cause met by several threads is written once, while a
// repeat still gets its own description back.
std::string CStoreFailureLog::Record(const Ovalith::SQLException& failure) {
  std::string message = DescribeStoreFailure(failure);
  const StoreFailureCause cause = CauseOf(failure);
  std::lock_guard lock(mutex_);
  if (std::find(causes_.begin(), causes_.end(), cause) == causes_.end()) {
    causes_.push_back(cause);
    messages_.push_back(message);
    Diagnose(diagnostics_, "%s\n", message.c_str());
  }
  return message;
}

std::vector<std::string> CStoreFailureLog::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

bool CStoreFailureLog::Empty() const {
  std::lock_guard lock(mutex_);
  return messages_.empty();
}

}  // namespace quorlane
