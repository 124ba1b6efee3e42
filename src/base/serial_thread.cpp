// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/serial_thread.h"

namespace quorlane {

CSerialThread::CSerialThread() : thread_([this] { Run(); }) {}

bool CSerialThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(std::move(task));
  }
  // The worker and Wait callers share this condition, so waking just one could miss the worker.
  changed_.notify_all();
  return true;
}

void CSerialThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void CSerialThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CSerialThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and everything posted has run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    // Unlocked while the task runs, so the task itself may post more; running_ keeps Wait from
    // returning meanwhile.
    lock.unlock();
    task();
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace quorlane
