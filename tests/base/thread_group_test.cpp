// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace quorlane {
namespace {

TEST(ThreadGroupTest, JoinAllWaitsForEveryTaskAndRefusesLaterOnes) {
  std::atomic<int> finished{0};
  CThreadGroup group;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(group.Start([&finished] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ++finished;
    }));
  }
  group.JoinAll();
  EXPECT_EQ(finished, 20);
  EXPECT_EQ(group.Running(), 0u);
  EXPECT_FALSE(group.Start([&finished] { ++finished; }));
  EXPECT_EQ(finished, 20);
}

TEST(ThreadGroupTest, WaitLetsLaterTasksStart) {
  std::atomic<int> finished{0};
  CThreadGroup group;
  group.Start([&finished] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++finished;
  });
  group.Wait();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(group.Start([&finished] { ++finished; }));
  group.Wait();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(group.Running(), 0u);
}

}  // namespace
}  // namespace quorlane
