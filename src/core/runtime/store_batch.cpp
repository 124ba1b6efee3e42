// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/store_batch.h"

#include "store/statements.h"

namespace quorlane {

void CStoreBatch::Begin(const HeldLock<DatabaseLock>& guard) {
  if (!news_.IsOpen() || news_.InTransaction()) return;
  try {
    BeginTransaction(guard, news_);
    open_ = true;
    begun_ = clock_();
  } catch (const Ovalith::SQLException& e) {
    failures_.Record(e);  // the items are stored one statement at a time
  }
}

CStoreBatch::Outcome CStoreBatch::EndOpen(const HeldLock<DatabaseLock>& guard) {
  Outcome outcome;
  if (!open_) return outcome;
  open_ = false;
  outcome.work.swap(heldWork_);
  try {
    CommitTransaction(guard, news_);
    outcome.committed = true;
    // Announced before the lock is let go: a list load that reads these items from the store
    // then finds their announcements already queued, never still to come.
    for (const NewsItemRecord& record : held_) announce_(record);
    held_.clear();
  } catch (const Ovalith::SQLException& e) {
    failures_.Record(e);
    outcome.lost.swap(held_);
    EndFailedTransaction(guard, news_);
  }
  return outcome;
}

void CStoreBatch::Deliver(Outcome outcome) {
  if (lost_) {
    for (const NewsItemRecord& record : outcome.lost) lost_(record);
  }
  if (outcome.work.empty()) return;
  runWork_([&] {
    for (const auto& work : outcome.work) work(outcome.committed);
  });
}

void CStoreBatch::Enter() {
  CLockGuard guard(lock_);
  if (depth_++ > 0 || open_) return;
  Begin(guard);
}

void CStoreBatch::Leave() {
  Outcome outcome;
  {
    CLockGuard guard(lock_);
    if (--depth_ > 0 || !open_) return;
    if (holding_ && clock_() - begun_ < holding_->age && held_.size() < holding_->items) return;
    outcome = EndOpen(guard);
  }
  Deliver(std::move(outcome));
}

void CStoreBatch::Stored(const NewsItemRecord& record) {
  {
    CLockGuard guard(lock_);
    if (!open_) {
      announce_(record);  // under the lock, as the items of a commit are
      return;
    }
    held_.push_back(record);
    if (!holding_ || held_.size() < holding_->items) return;
  }
  Flush();
}

void CStoreBatch::Failed(const Ovalith::SQLException& failure) {
  failures_.Record(failure);
  Outcome outcome;
  {
    CLockGuard guard(lock_);
    if (!open_ || news_.InTransaction()) return;
    // The engine rolled the transaction back: what it held is not on disk.
    open_ = false;
    outcome.lost.swap(held_);
    outcome.work.swap(heldWork_);
  }
  Deliver(std::move(outcome));
}

void CStoreBatch::AfterCommit(std::function<void(bool committed)> work) {
  {
    CLockGuard guard(lock_);
    if (open_) {
      heldWork_.push_back(std::move(work));
      return;
    }
  }
  work(true);
}

void CStoreBatch::CommitIfDue() {
  // Without held commits nothing can be due: the database lock is not asked for, so the
  // caller (the desktop's tick) never waits behind a long read such as a list load.
  if (!holding_) return;
  {
    CLockGuard guard(lock_);
    if (!open_ || clock_() - begun_ < holding_->age) return;
  }
  Flush();
}

bool CStoreBatch::Open() const {
  CLockGuard guard(lock_);
  return open_;
}

void CStoreBatch::Flush() {
  Outcome outcome;
  {
    CLockGuard guard(lock_);
    outcome = EndOpen(guard);
    if (depth_ > 0) Begin(guard);
  }
  Deliver(std::move(outcome));
}

}  // namespace quorlane
