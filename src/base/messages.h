// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace quorlane {

// Values of the messages between download workers, the status thread and the main window.
inline constexpr uint32_t WM_JOB_CONNECTING = 1028;
inline constexpr uint32_t WM_JOB_COUNT = 1040;
inline constexpr uint32_t WM_JOB_THREAD_END = 1041;
inline constexpr uint32_t WM_SET_STATUS_TEXT = 1042;

// A posted thread message. The text stands for a string that the sender hands over.
struct ThreadMessage {
  uint32_t message = 0;
  int64_t wParam = 0;
  std::string text;
};

// The message queue of one thread: any thread posts, the owning thread waits.
class CThreadMessageQueue {
 public:
  void Post(ThreadMessage message);
  // The next message without waiting, if there is one.
  [[nodiscard]] std::optional<ThreadMessage> Peek();
  // Waits for the next message; nothing once the queue has been closed and is empty.
  [[nodiscard]] std::optional<ThreadMessage> Wait();
  // Ends every wait; later posts are dropped.
  void Close();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<ThreadMessage> messages_;
  bool closed_ = false;
};

}  // namespace quorlane
