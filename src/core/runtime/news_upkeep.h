// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/locks.h"
#include "core/reports/views.h"
#include "core/runtime/store_failures.h"
#include "core/runtime/upkeep_records.h"
#include "feeds/feed_date.h"
#include "store/database.h"

namespace quorlane {

// What the user does to stored news besides reading it: read marks, stars and the removal of old
// read news. Each changes the store, the news list rows and the tree counts in one step: under
// the database lock (which keeps out stores, list loads and displays), first every item committed
// so far is announced, then the store changes in one transaction, then the list rows (a few
// thousand at a time under the view lock) and the counts (from the store) follow it.
class CNewsUpkeep {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    Ovalith::Database& channels;
    ViewModels& views;
    CStoreFailureLog& failures;
    std::function<TimeValue()> now;
    std::function<int()> timeWindow;  // the index of the counts' window
    // Commits the held items and waits until every committed item is announced; called with
    // the database lock held.
    std::function<void()> settle;
    // Whether a refresh cycle runs, which a removal of old news must not overlap; called
    // without any lock held (it takes the queue lock).
    std::function<bool()> refreshing;
  };

  explicit CNewsUpkeep(Context context) : context_(std::move(context)) {}

  // Every channel's counts from the store, for the current window.
  StoreResult Recount();
  // Marks the target's items read (or unread).
  MarkResult Mark(const MarkTarget& target, bool read);
  // Stars or unstars a stored item; the value says whether that changed anything.
  StoreRead<bool> Star(const std::string& url, bool star);
  StoreRead<bool> IsStarred(const std::string& url);
  // The read, unstarred items published more than days days ago (none for 0 days or less).
  StoreRead<int> CountOld(int days);
  // Deletes them in one statement, unless a refresh runs (refused); then rebuilds the file when
  // more than a quarter of it is free, and recounts the channels.
  CleanupResult RemoveOld(int days);
  // Whether RemoveOld runs: the scheduler starts no cycle meanwhile.
  bool Cleaning() const { return cleaning_; }

 private:
  std::string CountCutoff() const;
  // The addresses of the channels in the directory and below it.
  std::vector<std::string> ChannelsIn(const HeldLock<DatabaseLock>& held, int directory);
  // The list rows of the changed items (every row when all is true) show the new state.
  void ShowMarks(const std::function<bool(std::string_view url)>& changed, bool read);

  Context context_;
  std::atomic<bool> cleaning_{false};
};

}  // namespace quorlane
