// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/messages.h"

namespace quorlane {

void CThreadMessageQueue::Post(ThreadMessage message) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    messages_.push_back(std::move(message));
  }
  ready_.notify_one();
}

std::optional<ThreadMessage> CThreadMessageQueue::Peek() {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  ThreadMessage message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

std::optional<ThreadMessage> CThreadMessageQueue::Wait() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return closed_ || !messages_.empty(); });
  if (messages_.empty()) return std::nullopt;
  ThreadMessage message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

void CThreadMessageQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

}  // namespace quorlane
