#include "core/store_batch.h"

#include "store/statements.h"

namespace quorlane {

void CStoreBatch::Enter() {
  CLockGuard guard(lock_);
  if (depth_++ > 0 || !news_.IsOpen() || news_.InTransaction()) return;
  try {
    BeginTransaction(news_);
    open_ = true;
  } catch (const Ovalith::SQLException& e) {
    failures_.Record(e);  // the items are stored one statement at a time
  }
}

void CStoreBatch::Leave() {
  std::vector<NewsItemRecord> committed;
  {
    CLockGuard guard(lock_);
    if (--depth_ > 0 || !open_) return;
    open_ = false;
    try {
      CommitTransaction(news_);
      committed.swap(held_);
    } catch (const Ovalith::SQLException& e) {
      failures_.Record(e);
      held_.clear();
      EndFailedTransaction(news_);
    }
  }
  for (const NewsItemRecord& record : committed) announce_(record);
}

void CStoreBatch::Stored(const NewsItemRecord& record) {
  {
    CLockGuard guard(lock_);
    if (open_) {
      held_.push_back(record);
      return;
    }
  }
  announce_(record);
}

void CStoreBatch::Failed(const Ovalith::SQLException& failure) {
  failures_.Record(failure);
  CLockGuard guard(lock_);
  if (open_ && !news_.InTransaction()) {
    // The engine rolled the transaction back: what it held is not on disk.
    open_ = false;
    held_.clear();
  }
}

}  // namespace quorlane
