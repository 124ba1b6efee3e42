#pragma once

#include <mutex>

namespace quorlane {

// A recursive lock with the two plain operations the program uses everywhere.
class CRecursiveLock {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a lock for one scope.
class CLockGuard {
 public:
  explicit CLockGuard(CRecursiveLock& lock) : lock_(lock) { lock_.Enter(); }
  ~CLockGuard() { lock_.Leave(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;

 private:
  CRecursiveLock& lock_;
};

// The four locks shared by all threads of one runtime. When nested they are taken in
// declaration order (queue, database, view, memory) and released in reverse.
struct SharedLocks {
  CRecursiveLock queue;     // channel queue, JobQueue, started pages
  CRecursiveLock database;  // both databases, every statement with the reading of its rows
  CRecursiveLock view;      // list rows, tree counts and state, browser calls, list stop request
  CRecursiveLock memory;    // the tracked memory list
};

}  // namespace quorlane
