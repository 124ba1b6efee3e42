// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/thread_group.h"

#include <system_error>

namespace quorlane {

bool CThreadGroup::Start(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  JoinFinished();
  Entry& entry = entries_.emplace_back();
  try {
    entry.thread = std::thread([this, &entry, task = std::move(task)] {
      task();
      std::lock_guard done(mutex_);
      entry.done = true;
      finished_.notify_all();
    });
  } catch (const std::system_error&) {
    entries_.pop_back();  // no thread: nothing to wait for
    return false;
  }
  return true;
}

void CThreadGroup::JoinFinished() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->done) {
      it->thread.join();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void CThreadGroup::JoinAll() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // Threads still running may take the mutex to mark themselves done, so join outside it;
  // after closing, no entry is added or removed by anyone else.
  for (Entry& entry : entries_) {
    if (entry.thread.joinable()) entry.thread.join();
  }
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void CThreadGroup::Wait() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] {
    for (const Entry& entry : entries_) {
      if (!entry.done) return false;
    }
    return true;
  });
  JoinFinished();
}

size_t CThreadGroup::Running() const {
  std::lock_guard lock(mutex_);
  size_t running = 0;
  for (const Entry& entry : entries_) running += entry.done ? 0 : 1;
  return running;
}

}  // namespace quorlane
