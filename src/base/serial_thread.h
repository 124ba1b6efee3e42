// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorlane {

// One thread that runs the tasks posted to it, one after the other, in the order they came:
// the poster never waits for the task, and the task never runs on the poster's thread.
class CSerialThread {
 public:
  CSerialThread();
  ~CSerialThread() { Stop(); }
  CSerialThread(const CSerialThread&) = delete;
  CSerialThread& operator=(const CSerialThread&) = delete;

  // False, without running the task, once Stop has begun.
  bool Post(std::function<void()> task);
  // Waits until every task posted so far has run.
  void Wait();
  // Runs what was posted, then ends the thread and waits for it.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;  // a task is being run
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quorlane
