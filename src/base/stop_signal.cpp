// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/stop_signal.h"

namespace quorlane {

void CStopSignal::Request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  changed_.notify_all();
}

bool CStopSignal::Requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

bool CStopSignal::SleepFor(std::chrono::milliseconds pause) const {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, pause, [this] { return requested_; });
}

}  // namespace quorlane
