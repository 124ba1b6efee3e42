// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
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
// thousand at a time under the view lock) and the counts follow it. A mark of many items takes
// such steps one after another (MarkSteps), releasing the lock between them: the counts follow
// every step, the list rows whenever the items marked since they last followed make a quarter of
// the list (a walk over the list costs as much for a few rows as for many), and at the end.
// A step of a mark or removal takes about a tenth of a second: as many items as the step before
// it managed in that time, within kSmallestStep and kLargestStep, the first kUpkeepRowsPerStep
// (also the step of the search index's part of a removal).
inline constexpr int kUpkeepRowsPerStep = 2000;
inline constexpr int kSmallestStep = 500;
inline constexpr int kLargestStep = 20000;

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
  // Marks the target's items read (or unread): the items found to change when it begins, so
  // that news stored meanwhile stays unread.
  MarkResult Mark(const MarkTarget& target, bool read, const MarkSteps& steps = {});
  // Stars or unstars a stored item; the value says whether that changed anything.
  StoreRead<bool> Star(const std::string& url, bool star);
  StoreRead<bool> IsStarred(const std::string& url);
  // The read, unstarred items published more than days days ago (none for 0 days or less).
  StoreRead<int> CountOld(int days);
  // Deletes them a step at a time, unless a refresh runs (refused); then rebuilds the file when
  // more than a quarter of it is free, and recounts the channels.
  CleanupResult RemoveOld(int days);
  // Whether RemoveOld runs: the scheduler starts no cycle meanwhile.
  bool Cleaning() const { return cleaning_; }

 private:
  std::string CountCutoff() const;
  // The addresses of the channels in the directory and below it.
  std::vector<std::string> ChannelsIn(const HeldLock<DatabaseLock>& held, int directory);
  // The rowids of the target's items whose flag differs; notStored gets the addresses of
  // kItems that no item has.
  std::vector<int64_t> FindMarked(const MarkTarget& target, bool read, MarkResult& result);
  // Marks those rows in one transaction, hands the list address of each changed item to
  // changed and moves the counts with them; false when it failed.
  bool MarkStep(std::span<const int64_t> rowids, bool read, MarkResult& result,
                const std::function<void(std::string_view address)>& changed);
  // The list rows of the changed items show the new state.
  void ShowMarks(const std::function<bool(std::string_view url)>& changed, bool read);

  Context context_;
  std::atomic<bool> cleaning_{false};
};

}  // namespace quorlane
