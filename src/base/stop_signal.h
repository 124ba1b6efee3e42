// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quorlane {

// A stop request that wakes sleepers; transfers that watch it end at once.
class CStopSignal {
 public:
  void Request();
  bool Requested() const;
  // Sleeps for the pause or until a stop is requested; false when stopped.
  bool SleepFor(std::chrono::milliseconds pause) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool requested_ = false;
};

}  // namespace quorlane
