// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/serial_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace quorlane {
namespace {

TEST(SerialThreadTest, TasksRunInOrderOffThePostersThread) {
  CSerialThread worker;
  std::vector<int> order;
  std::atomic<bool> elsewhere{true};
  const auto poster = std::this_thread::get_id();
  for (int i = 0; i < 100; ++i) {
    worker.Post([&, i] {
      // Needs no lock: tasks never overlap, and the vector is read only after Wait.
      order.push_back(i);
      if (std::this_thread::get_id() == poster) elsewhere = false;
    });
  }
  worker.Wait();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(elsewhere);
}

TEST(SerialThreadTest, StopRunsWhatWasPostedAndRefusesMore) {
  std::atomic<int> ran{0};
  CSerialThread worker;
  for (int i = 0; i < 50; ++i) worker.Post([&ran] { ++ran; });
  worker.Stop();
  EXPECT_EQ(ran, 50);
  // The false result tells the poster that the task will not run.
  EXPECT_FALSE(worker.Post([&ran] { ++ran; }));
  worker.Stop();  // a second stop is harmless
  EXPECT_EQ(ran, 50);
}

}  // namespace
}  // namespace quorlane
