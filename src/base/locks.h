// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace quorlane {

// The place of a shared lock in the nesting order; a thread that holds a lock of one rank
// never takes a lock of a lower rank that it does not hold already.
enum class LockRank { kUnranked = 0, kQueue = 1, kDatabase = 2, kView = 3, kMemory = 4 };

// A recursive lock with the two plain operations the program uses everywhere, and the
// standard names for them, so that std::lock_guard and std::unique_lock work as well.
// A ranked lock checks the nesting order each time a thread first takes it, in every build:
// taking it while this thread holds a lock of a later rank writes both names to standard
// error and aborts, so a possible deadlock shows on the first run of the path, not on the
// unlucky one.
class CRecursiveLock {
 public:
  CRecursiveLock() = default;
  CRecursiveLock(const CRecursiveLock&) = delete;
  CRecursiveLock& operator=(const CRecursiveLock&) = delete;

  void Enter();
  void Leave();
  void lock() { Enter(); }
  void unlock() { Leave(); }

  bool HeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

 protected:
  explicit CRecursiveLock(LockRank rank) : rank_(rank) {}

 private:
  const LockRank rank_ = LockRank::kUnranked;
  std::mutex mutex_;
  // Only the holder writes its own id here, so a thread reads its own id only while it holds.
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // touched by the holder only
};

// One distinct type per shared lock, so that one cannot stand for another in a signature.
template <LockRank Rank>
class CRankedLock final : public CRecursiveLock {
 public:
  CRankedLock() : CRecursiveLock(Rank) {}
};
using QueueLock = CRankedLock<LockRank::kQueue>;
using DatabaseLock = CRankedLock<LockRank::kDatabase>;
using ViewLock = CRankedLock<LockRank::kView>;
using MemoryLock = CRankedLock<LockRank::kMemory>;

// Proof that the calling thread holds a lock. Only a CLockGuard makes one, so a function that
// must run with a lock held takes `const HeldLock<DatabaseLock>&` (or the queue or view lock)
// and cannot be called from code that does not hold it.
template <typename Lock>
class HeldLock {
 public:
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 protected:
  explicit HeldLock(Lock& lock) : lock_(lock) {}
  ~HeldLock() = default;
  Lock& lock_;
};

// Holds a lock for one scope; it is the HeldLock that functions needing the lock ask for.
template <typename Lock>
class CLockGuard final : public HeldLock<Lock> {
 public:
  explicit CLockGuard(Lock& lock) : HeldLock<Lock>(lock) { lock.Enter(); }
  ~CLockGuard() { this->lock_.Leave(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;
};

// The four locks shared by all threads of one runtime. When nested they are taken in
// declaration order (queue, database, view, memory) and released in reverse.
struct SharedLocks {
  QueueLock queue;        // channel queue, JobQueue, started pages
  DatabaseLock database;  // both databases, every statement with the reading of its rows
  ViewLock view;          // list rows, tree counts and state, browser calls, list stop request
  MemoryLock memory;      // the tracked memory list
};

}  // namespace quorlane
