// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "base/diagnostics.h"

namespace quorlane {

// The number of running download workers, shared by the manager that reserves a place and the
// worker that gives it back. A release without a reservation is a fault of the caller: it is
// reported and the count stays at zero rather than going below.
class CWorkerCount {
 public:
  explicit CWorkerCount(DiagnosticsSink& diagnostics) : diagnostics_(diagnostics) {}
  CWorkerCount(const CWorkerCount&) = delete;
  CWorkerCount& operator=(const CWorkerCount&) = delete;

  // Counts one more worker if fewer than limit run, as one step; the new count, or nothing.
  [[nodiscard]] std::optional<int32_t> Reserve(int limit);
  void Release();
  int32_t Running() const { return running_.load(); }

 private:
  std::atomic<int32_t> running_{0};
  DiagnosticsSink& diagnostics_;
};

}  // namespace quorlane
