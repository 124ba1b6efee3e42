// SPDX-License-Identifier: GPL-3.0-or-later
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
    CLockGuard again(locks.database);  // entering again is no new nesting, whatever is held
  }
  // Nothing to compare: the test passes by getting here without a deadlock or an abort.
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
  // Gives the other thread time to reach the lock. Were it slower, the check below would still
  // hold, since it cannot enter before the last Leave.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  lock.Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(entered);  // still held once
  lock.Leave();
  // The flag is certain to be set only once the thread has ended.
  other.join();
  EXPECT_TRUE(entered);
}

TEST(LocksTest, StandardGuardsHoldTheLock) {
  SharedLocks locks;
  {
    std::lock_guard guard(locks.database);
    EXPECT_TRUE(locks.database.HeldByThisThread());
    std::unique_lock view(locks.view);
    // Released before its guard goes out of scope, while the database lock stays held until the
    // block ends.
    view.unlock();
    EXPECT_FALSE(locks.view.HeldByThisThread());
  }
  EXPECT_FALSE(locks.database.HeldByThisThread());
}

TEST(LocksTest, LocksInOrderAndOneAfterAnotherAreAllowed) {
  SharedLocks locks;
  {
    CLockGuard queue(locks.queue);
    CLockGuard database(locks.database);
    CLockGuard view(locks.view);
    CLockGuard memory(locks.memory);
  }
  { CLockGuard view(locks.view); }
  CLockGuard queue(locks.queue);  // the view lock was released before
  SUCCEED();
}

// Each pair: the lock held, then the earlier one taken.
struct OrderFault {
  const char* name;
  // Functions rather than references, because the locks they pick from are made anew inside each
  // test.
  CRecursiveLock& (*held)(SharedLocks&);
  CRecursiveLock& (*taken)(SharedLocks&);
  const char* message;
};

class LockOrderDeathTest : public testing::TestWithParam<OrderFault> {};

TEST_P(LockOrderDeathTest, TakingAnEarlierLockWhileALaterOneIsHeldAborts) {
  // This style runs the test binary afresh for the child instead of continuing from a bare fork,
  // which matters where other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const OrderFault& fault = GetParam();
  SharedLocks locks;
  EXPECT_DEATH(
      {
        std::lock_guard held(fault.held(locks));
        std::lock_guard taken(fault.taken(locks));
      },
      fault.message);
}

CRecursiveLock& Queue(SharedLocks& locks) { return locks.queue; }
CRecursiveLock& Database(SharedLocks& locks) { return locks.database; }
CRecursiveLock& View(SharedLocks& locks) { return locks.view; }
CRecursiveLock& Memory(SharedLocks& locks) { return locks.memory; }

// The last pair lies further apart than neighbours, so the check must cover every later lock, not
// just the next one.
INSTANTIATE_TEST_SUITE_P(Pairs, LockOrderDeathTest,
                         testing::Values(OrderFault{"DatabaseThenQueue", Database, Queue,
                                                    "the queue lock taken while the database lock is held"},
                                         OrderFault{"ViewThenDatabase", View, Database,
                                                    "the database lock taken while the view lock is held"},
                                         OrderFault{"MemoryThenQueue", Memory, Queue,
                                                    "the queue lock taken while the memory lock is held"}),
                         [](const testing::TestParamInfo<OrderFault>& test) {
                           // Becomes the end of the test's name, so it must be unique and hold
                           // only letters, digits or underscores.
                           return std::string(test.param.name);
                         });

TEST(LocksDeathTest, LeavingALockNotHeldAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SharedLocks locks;
  EXPECT_DEATH(locks.database.Leave(), "does not hold it");
}

}  // namespace
}  // namespace quorlane
