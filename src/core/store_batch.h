#pragma once

#include <functional>
#include <vector>

#include "base/locks.h"
#include "base/news_item_record.h"
#include "core/store_failures.h"
#include "store/database.h"

namespace quorlane {

// Stores the items of one feed document in one transaction instead of one per item (each with
// its own disk syncs). A transaction lasts only while a document is being stored, never while
// a worker waits for the network, so another program's writes wait at most that long. Items
// stored inside it count only once it is committed: an item of a failed transaction is
// neither counted nor announced.
class CStoreBatch {
 public:
  using Announce = std::function<void(const NewsItemRecord&)>;

  CStoreBatch(Ovalith::Database& news, CRecursiveLock& databaseLock, StoreFailureLog& failures,
              Announce announce)
      : news_(news), lock_(databaseLock), failures_(failures), announce_(std::move(announce)) {}

  // The storing of one document; scopes of several workers share one transaction, which the
  // first one begins and the last one commits.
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

 private:
  void Enter();
  void Leave();

  Ovalith::Database& news_;
  CRecursiveLock& lock_;
  StoreFailureLog& failures_;
  Announce announce_;
  // All guarded by the database lock.
  int depth_ = 0;
  bool open_ = false;  // a transaction of ours is open
  std::vector<NewsItemRecord> held_;
};

}  // namespace quorlane
