#include "base/locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorlane {
namespace {

TEST(LocksTest, HolderMayEnterAgain) {
  SharedLocks locks;
  CLockGuard outer(locks.database);
  {
    CLockGuard inner(locks.database);  // a schema reload inside a held section
    CLockGuard view(locks.view);
  }
  SUCCEED();
}

TEST(LocksTest, AnotherThreadWaitsUntilTheHolderLeavesEveryLevel) {
  CRecursiveLock lock;
  std::atomic<bool> entered{false};
  lock.Enter();
  lock.Enter();
  std::thread other([&] {
    CLockGuard guard(lock);
    entered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  lock.Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(entered);  // still held once
  lock.Leave();
  other.join();
  EXPECT_TRUE(entered);
}

}  // namespace
}  // namespace quorlane
