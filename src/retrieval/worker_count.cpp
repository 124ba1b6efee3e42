// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/worker_count.h"

namespace quorlane {

std::optional<int32_t> CWorkerCount::Reserve(int limit) {
  int32_t running = running_.load();
  while (running < limit) {
    // A failed exchange loads the current count into running, so the limit is tested again with
    // the fresh value; a spurious failure only costs another round.
    if (running_.compare_exchange_weak(running, running + 1)) return running + 1;
  }
  return std::nullopt;
}

void CWorkerCount::Release() {
  int32_t running = running_.load();
  while (running > 0) {
    if (running_.compare_exchange_weak(running, running - 1)) return;
  }
  Diagnose(diagnostics_, "%s : a worker was released that was never counted\n", "CWorkerCount");
}

}  // namespace quorlane
