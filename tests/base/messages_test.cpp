// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/messages.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorlane {
namespace {

TEST(MessagesTest, MessagesArriveInOrderAcrossThreads) {
  CThreadMessageQueue queue;
  EXPECT_FALSE(queue.Peek());
  std::thread sender([&] {
    for (int i = 0; i < 100; ++i) queue.Post({WM_JOB_COUNT, i, ""});
    queue.Post({WM_JOB_CONNECTING, 0, "http://example.com/"});
  });
  for (int i = 0; i < 100; ++i) {
    auto m = queue.Wait();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->message, WM_JOB_COUNT);
    EXPECT_EQ(m->wParam, i);
  }
  auto last = queue.Wait();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text, "http://example.com/");
  sender.join();
}

TEST(MessagesTest, CloseEndsAWait) {
  CThreadMessageQueue queue;
  std::thread waiter([&] { EXPECT_FALSE(queue.Wait()); });
  queue.Close();
  waiter.join();
  queue.Post({WM_JOB_THREAD_END, 0, ""});
  EXPECT_FALSE(queue.Peek());
}

}  // namespace
}  // namespace quorlane
