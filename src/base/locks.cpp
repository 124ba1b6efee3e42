// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/locks.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace quorlane {
namespace {

// Recursive locking over a plain std::mutex, with a per-thread count of held locks by rank that is
// checked before a ranked lock is waited for. Only a thread's first Enter and last Leave touch the
// mutex and the count; nested calls change just depth_.
constexpr int kRanks = 5;

// How many ranked locks of each rank the calling thread holds.
thread_local std::array<int, kRanks> heldByRank{};

const char* NameOf(int rank) {
  constexpr std::array<const char*, kRanks> kNames = {"unranked", "queue", "database", "view", "memory"};
  return kNames.at(static_cast<size_t>(rank));
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "lock misuse: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

void CheckOrder(int rank) {
  // Equal ranks pass: with view (3) held, database (2) aborts, while memory (4) or another view
  // lock goes through.
  for (int later = kRanks - 1; later > rank; --later) {
    if (heldByRank.at(static_cast<size_t>(later)) == 0) continue;
    std::fprintf(stderr, "lock order: the %s lock taken while the %s lock is held\n", NameOf(rank),
                 NameOf(later));
    Fail("lock taken out of order");
  }
}

}  // namespace

void CRecursiveLock::Enter() {
  if (HeldByThisThread()) {
    ++depth_;
    return;
  }
  const int rank = static_cast<int>(rank_);
  if (rank_ != LockRank::kUnranked) CheckOrder(rank);
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  depth_ = 1;
  ++heldByRank.at(static_cast<size_t>(rank));
}

void CRecursiveLock::Leave() {
  if (!HeldByThisThread()) Fail("a lock left by a thread that does not hold it");
  if (--depth_ > 0) return;
  --heldByRank.at(static_cast<size_t>(rank_));
  // The owner is cleared before the unlock, since afterwards another thread may already have
  // stored its own id.
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
}

}  // namespace quorlane
