// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/runtime/commit_holding.h"
#include "core/runtime/store_failures.h"
#include "store/database.h"

namespace quorlane {

// Stores the items of feed documents in transactions instead of one per item (each with its
// own disk syncs). By default a transaction lasts only while a document is being stored, never
// while a worker waits for the network, so another program's writes wait at most that long.
// A batch that holds its commits keeps the transaction open across documents until it is due
// by age or by item count, or is flushed: a run killed meanwhile loses at most that batch.
// Items stored inside a transaction count only once it is committed: an item of a failed
// transaction is neither counted nor announced, but told as lost.
class CStoreBatch {
 public:
  // Runs with the database lock held, so it must only hand the item on.
  using Announce = std::function<void(const NewsItemRecord&)>;
  // Commits due by the age of the transaction or by the items it holds, whichever comes first.
  using Holding = CommitHolding;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Runs the work that follows one commit, all of it (a front end puts it into one transaction
  // of its own).
  using WorkRunner = std::function<void(const std::function<void()>& work)>;
  // Hears each item that a failed transaction took with it.
  using Lost = std::function<void(const NewsItemRecord&)>;

  CStoreBatch(
      Ovalith::Database& news, DatabaseLock& databaseLock, CStoreFailureLog& failures, Announce announce,
      std::optional<Holding> holding = std::nullopt, Clock clock = std::chrono::steady_clock::now,
      WorkRunner runWork = [](const std::function<void()>& work) { work(); }, Lost lost = {})
      : news_(news),
        lock_(databaseLock),
        failures_(failures),
        announce_(std::move(announce)),
        holding_(holding),
        clock_(std::move(clock)),
        runWork_(std::move(runWork)),
        lost_(std::move(lost)) {}

  // The storing of one document; scopes of several workers share one transaction, which the
  // first one begins and the last one commits (unless the batch holds its commits).
  class Scope {
   public:
    explicit Scope(CStoreBatch& batch) : batch_(batch) { batch_.Enter(); }
    ~Scope() { batch_.Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CStoreBatch& batch_;
  };

  // A stored item: announced at once outside a transaction, else at its commit.
  void Stored(const NewsItemRecord& record);
  // A failed statement. A failure that ended the transaction took its items with it.
  void Failed(const Ovalith::SQLException& failure);
  // Work that must wait until what was stored so far is on disk: run at once outside a
  // transaction, else after its commit (true) or its failure (false).
  void AfterCommit(std::function<void(bool committed)> work);
  // Commits a held transaction that is due by its age.
  void CommitIfDue();
  // Commits whatever is held; a scope still storing goes on in a new transaction.
  void Flush();
  // Whether a transaction of the batch is open (always false between documents unless the
  // batch holds its commits).
  bool Open() const;

 private:
  struct Outcome {
    bool committed = false;
    std::vector<NewsItemRecord> lost;  // taken by a failed transaction
    std::vector<std::function<void(bool)>> work;
  };
  void Enter();
  void Leave();
  void Begin(const HeldLock<DatabaseLock>& guard);
  // Commits the open transaction and announces its items.
  Outcome EndOpen(const HeldLock<DatabaseLock>& guard);
  void Deliver(Outcome outcome);  // without the lock

  Ovalith::Database& news_;
  DatabaseLock& lock_;
  CStoreFailureLog& failures_;
  Announce announce_;
  const std::optional<Holding> holding_;
  Clock clock_;
  WorkRunner runWork_;
  Lost lost_;
  // All guarded by the database lock.
  int depth_ = 0;
  bool open_ = false;  // a transaction of ours is open
  std::chrono::steady_clock::time_point begun_;
  std::vector<NewsItemRecord> held_;
  std::vector<std::function<void(bool)>> heldWork_;
};

}  // namespace quorlane
