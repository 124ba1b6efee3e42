// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace quorlane {

// Short-lived threads that an owner must outlive: each runs one task; finished ones are
// joined when the next starts, and the owner joins the rest before it goes away.
class CThreadGroup {
 public:
  CThreadGroup() = default;
  ~CThreadGroup() { JoinAll(); }
  CThreadGroup(const CThreadGroup&) = delete;
  CThreadGroup& operator=(const CThreadGroup&) = delete;

  // False, without running the task, once JoinAll has begun or when no thread can be made.
  bool Start(std::function<void()> task);
  // Waits for every thread; later starts are refused.
  void JoinAll();
  // Waits until every thread started so far has finished; later starts are still taken.
  void Wait();
  size_t Running() const;

 private:
  struct Entry {
    std::thread thread;
    bool done = false;
  };
  void JoinFinished();  // with mutex_ held

  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::list<Entry> entries_;
  bool closed_ = false;
};

}  // namespace quorlane
