// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/record_pipe.h"

#include <utility>

namespace quorlane {

// Passes batches between two threads through a bounded queue whose mutex and single condition
// variable serve both sides, so every change of state wakes all waiters and each tests its own
// condition again.
bool CRecordPipe::Put(std::vector<NewsItemRecord>&& batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || batches_.size() < kBatchesWaiting; });
  if (stopped_) return false;
  batches_.push_back(std::move(batch));
  changed_.notify_all();
  return true;
}

void CRecordPipe::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::optional<std::vector<NewsItemRecord>> CRecordPipe::Take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || closed_ || !batches_.empty(); });
  // Being closed does not end it alone: batches put before Close are still handed out first.
  if (stopped_ || batches_.empty()) return std::nullopt;
  std::vector<NewsItemRecord> batch = std::move(batches_.front());
  batches_.pop_front();
  changed_.notify_all();
  return batch;
}

void CRecordPipe::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  batches_.clear();
  changed_.notify_all();
}

}  // namespace quorlane
