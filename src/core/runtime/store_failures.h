// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "core/runtime/store_result.h"
#include "store/database.h"
#include "store/store_failure.h"

namespace quorlane {

// The store failures of one run, each cause written once to the diagnostics sink and kept for
// the front end. Written from every thread that touches the store.
class CStoreFailureLog {
 public:
  explicit CStoreFailureLog(DiagnosticsSink& diagnostics) : diagnostics_(diagnostics) {}

  // Returns the failure's description.
  std::string Record(const Ovalith::SQLException& failure);
  // One line per cause met so far, in the order they were first met.
  std::vector<std::string> Messages() const;
  bool Empty() const;

 private:
  DiagnosticsSink& diagnostics_;
  mutable std::mutex mutex_;
  std::vector<StoreFailureCause> causes_;
  std::vector<std::string> messages_;
};

}  // namespace quorlane
